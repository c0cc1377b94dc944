#pragma once
// Parts of one job side by side, one thread each.
#include <cstddef>
#include <functional>

// Whether the machine has the cores to run a job's stages or groups side by side.
bool NebeneinanderMöglich();

// Runs arbeit(0) ... arbeit(teile - 1) side by side and returns when all have ended; the
// failure of the first failed part (in part order) is thrown afterwards, so a caller sees
// what the parts one after the other would have met first.
// Without `warten`, arbeit(0) runs on the calling thread. With it, every part runs on a
// thread of its own while the calling thread calls `warten` about every 20 ms (status text,
// yields to the window); a failure of `warten` is thrown after the parts' failures, and
// only once every part has ended, so no part outlives what it writes.
void Nebenläufig(std::size_t teile, const std::function<void(std::size_t)>& arbeit,
                 const std::function<void()>& warten = {});

// Runs `hier` on the calling thread while arbeit(0) ... arbeit(teile - 1) run on threads of
// their own (a job that goes on beside the caller's), and returns when all have ended: once
// `hier` has ended, the calling thread waits for the parts, calling `warten` meanwhile about
// every 20 ms where it is given. The parts' failures are thrown first, as above, then that of
// `hier`, then that of `warten`.
void Nebenläufig(const std::function<void()>& hier, std::size_t teile, const std::function<void(std::size_t)>& arbeit,
                 const std::function<void()>& warten = {});
