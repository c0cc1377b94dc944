#pragma once
// The one place of the DXF export where threads run: tasks side by side, while the calling
// (window) thread waits and keeps the window alive.
#include <functional>
#include <vector>

// Runs every task on a thread of its own and returns when all have ended. Meanwhile the
// calling thread calls `warten` about every 20 ms (status text, yields). When tasks fail,
// the failure of the first failed task in list order is rethrown, so the run reports what a
// run one task after the other would have met first. A task must not touch the window.
void DXFNebeneinander(const std::vector<std::function<void()>>& aufgaben, const std::function<void()>& warten);

// Whether the machine has the cores for it.
bool DXFNebeneinanderMöglich();
