#include "exchange/dxf/dxfnebenlaeufig.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

void DXFNebeneinander(const std::vector<std::function<void()>>& aufgaben, const std::function<void()>& warten)
{
    std::vector<std::exception_ptr> fehler(aufgaben.size());
    std::mutex m;
    std::condition_variable fertig;
    size_t offen = aufgaben.size();
    std::vector<std::thread> fäden;
    fäden.reserve(aufgaben.size());
    for (size_t i = 0; i < aufgaben.size(); ++i) {
        fäden.emplace_back([&, i] {
            try {
                aufgaben[i]();
            } catch (...) {
                fehler[i] = std::current_exception();
            }
            std::lock_guard<std::mutex> sperre(m);
            --offen;
            fertig.notify_one();
        });
    }
    std::exception_ptr wartenFehler;
    for (;;) {
        {
            std::unique_lock<std::mutex> sperre(m);
            if (fertig.wait_for(sperre, std::chrono::milliseconds(20), [&] { return offen == 0; }))
                break;
        }
        // A failure of the waiting side must not leave threads running over the objects
        // they write: they are joined first.
        if (!wartenFehler) {
            try {
                warten();
            } catch (...) {
                wartenFehler = std::current_exception();
            }
        }
    }
    for (std::thread& t : fäden)
        t.join();
    for (const std::exception_ptr& e : fehler)
        if (e)
            std::rethrow_exception(e);
    if (wartenFehler)
        std::rethrow_exception(wartenFehler);
}

bool DXFNebeneinanderMöglich()
{
    return std::thread::hardware_concurrency() >= 2;
}
