#pragma once
// The one place of the DXF export where threads run: tasks side by side, while the calling
// (window) thread waits and keeps the window alive.
#include <functional>
#include <memory>
#include <vector>

// Runs every task on a thread of its own and returns when all have ended. Meanwhile the
// calling thread calls `warten` about every 20 ms (status text, yields). When tasks fail,
// the failure of the first failed task in list order is rethrown, so the run reports what a
// run one task after the other would have met first. A task must not touch the window.
void DXFNebeneinander(const std::vector<std::function<void()>>& aufgaben, const std::function<void()>& warten);

// Whether the machine has the cores for it.
bool DXFNebeneinanderMöglich();

// One worker thread that runs jobs in the order given, while the giving thread goes on: at
// most `höchstens` jobs wait, so what they hold stays bounded. After a job fails the rest
// are skipped, and the failure comes back to the giving thread at its next Geben or at
// Beenden.
class DXFArbeiter
{
public:
    explicit DXFArbeiter(size_t höchstens = 4);
    ~DXFArbeiter();  // ends the thread; jobs still waiting are skipped
    DXFArbeiter(const DXFArbeiter&) = delete;
    DXFArbeiter& operator=(const DXFArbeiter&) = delete;

    void Geben(std::function<void()> auftrag);
    // Waits until every job given has run; rethrows the failure of a job, if one failed.
    void Beenden();

private:
    struct Zustand;
    std::unique_ptr<Zustand> z;
};
