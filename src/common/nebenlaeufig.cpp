/*
 * Runs the numbered parts of a job on threads and collects their failures, so that one exception
 * reaches the caller after the threads are joined. Both public overloads go through Laufen and
 * differ in which part gets the first thread. The parts share a counter under a mutex.
 */
#include "common/nebenlaeufig.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

bool NebeneinanderMöglich()
{
    // An unknown core count is reported as 0 and so counts as no.
    return std::thread::hardware_concurrency() >= 2;
}

namespace {

// The parts on threads of their own from `erster` on (arbeit(0) on the calling thread when
// erster is 1), `hier` on the calling thread, then the wait: it ends when the last part has
// ended, with `warten` called meanwhile when it is given.
void Laufen(std::size_t teile, const std::function<void(std::size_t)>& arbeit, const std::function<void()>& hier,
            const std::function<void()>& warten, std::size_t erster)
{
    // One slot per part, sized before the threads start, so failures need no lock; they are read
    // after the joins.
    std::vector<std::exception_ptr> fehler(teile);
    std::mutex m;
    std::condition_variable fertig;
    std::size_t offen = teile;
    auto lauf = [&](std::size_t k) {
        try {
            arbeit(k);
        } catch (...) {
            // An exception leaving a thread's function would terminate the program.
            fehler[k] = std::current_exception();
        }
        std::lock_guard<std::mutex> sperre(m);
        --offen;
        fertig.notify_one();
    };
    std::vector<std::thread> fäden;
    fäden.reserve(teile);
    for (std::size_t k = erster; k < teile; ++k)
        fäden.emplace_back(lauf, k);
    if (erster == 1 && teile > 0)
        lauf(0);
    std::exception_ptr hierFehler, wartenFehler;
    if (hier) {
        try {
            hier();
        } catch (...) {
            // Kept for later, because unwinding past joinable threads would terminate the program.
            hierFehler = std::current_exception();
        }
    }
    if (warten) {
        for (;;) {
            {
                std::unique_lock<std::mutex> sperre(m);
                // Wakes early once offen is 0; on a timeout the lock is released before warten
                // runs, so parts can still finish.
                if (fertig.wait_for(sperre, std::chrono::milliseconds(20), [&] { return offen == 0; }))
                    break;
            }
            if (!wartenFehler) {
                try {
                    warten();
                } catch (...) {
                    wartenFehler = std::current_exception();
                }
            }
        }
    }
    for (std::thread& f : fäden)
        f.join();
    for (const std::exception_ptr& e : fehler)
        if (e)
            std::rethrow_exception(e);
    if (hierFehler)
        std::rethrow_exception(hierFehler);
    if (wartenFehler)
        std::rethrow_exception(wartenFehler);
}

}  // namespace

void Nebenläufig(std::size_t teile, const std::function<void(std::size_t)>& arbeit,
                 const std::function<void()>& warten)
{
    // With three parts and no warten, threads take 1 and 2 and the caller takes 0.
    Laufen(teile, arbeit, {}, warten, warten ? 0 : 1);
}

void Nebenläufig(const std::function<void()>& hier, std::size_t teile, const std::function<void(std::size_t)>& arbeit,
                 const std::function<void()>& warten)
{
    Laufen(teile, arbeit, hier, warten, 0);
}
