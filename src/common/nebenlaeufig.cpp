#include "common/nebenlaeufig.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

bool NebeneinanderMöglich()
{
    return std::thread::hardware_concurrency() >= 2;
}

void Nebenläufig(std::size_t teile, const std::function<void(std::size_t)>& arbeit,
                 const std::function<void()>& warten)
{
    std::vector<std::exception_ptr> fehler(teile);
    std::mutex m;
    std::condition_variable fertig;
    std::size_t offen = teile;
    auto lauf = [&](std::size_t k) {
        try {
            arbeit(k);
        } catch (...) {
            fehler[k] = std::current_exception();
        }
        std::lock_guard<std::mutex> sperre(m);
        --offen;
        fertig.notify_one();
    };
    const std::size_t erster = warten ? 0 : 1;
    std::vector<std::thread> fäden;
    fäden.reserve(teile);
    for (std::size_t k = erster; k < teile; ++k)
        fäden.emplace_back(lauf, k);
    std::exception_ptr wartenFehler;
    if (!warten) {
        if (teile > 0)
            lauf(0);
    } else {
        for (;;) {
            {
                std::unique_lock<std::mutex> sperre(m);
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
    if (wartenFehler)
        std::rethrow_exception(wartenFehler);
}
