#pragma once
// The DXF export's threads besides its groups side by side (which run on Nebenläufig):
// the read pass's storing worker.
#include <cstddef>
#include <functional>
#include <memory>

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
