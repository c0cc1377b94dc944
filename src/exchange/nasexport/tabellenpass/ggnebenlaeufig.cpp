/*
 * Passes items through a ring of slots from a producer thread to the calling thread. The producer
 * waits for an empty slot, fills it and marks it in voll; Nehmen hands the slots out in the same
 * order and frees each one only at the call after. The counters and flags both sides share are
 * guarded by the mutex m, and one condition variable wakes either side.
 */
#include "ggnebenlaeufig.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

struct GGBandKern::Zustand
{
    std::function<bool(std::size_t)> füllen;
    bool nebeneinander = false;
    std::size_t tiefe = 1;
    std::mutex m;
    std::condition_variable geändert;
    std::vector<char> voll;      // per slot: filled and not yet taken back
    std::size_t geschrieben = 0; // items filled
    std::size_t gelesen = 0;     // items taken
    bool genommen = false;       // an item is out with the taker
    bool fertig = false;         // the producer has ended
    bool abbruch = false;
    std::exception_ptr fehler;
    std::thread faden;

    void Erzeugen()
    {
        std::unique_lock<std::mutex> sperre(m);
        for (;;) {
            const std::size_t slot = geschrieben % tiefe;
            geändert.wait(sperre, [&] { return abbruch || !voll[slot]; });
            if (abbruch)
                break;
            // Filling runs without the lock, so the taker can go on with slots already full. The
            // taker leaves this slot alone meanwhile, because its voll entry is still 0.
            sperre.unlock();
            bool mehr = false;
            std::exception_ptr e;
            try {
                mehr = füllen(slot);
            } catch (...) {
                e = std::current_exception();
            }
            sperre.lock();
            if (!mehr) {
                fehler = e;
                break;
            }
            voll[slot] = 1;
            ++geschrieben;
            geändert.notify_all();
        }
        fertig = true;
        geändert.notify_all();
    }
};

GGBandKern::GGBandKern(std::function<bool(std::size_t)> füllen, bool nebeneinander, std::size_t tiefe)
    : z(std::make_unique<Zustand>())
{
    z->füllen = std::move(füllen);
    z->nebeneinander = nebeneinander;
    z->tiefe = nebeneinander && tiefe > 0 ? tiefe : 1;
    z->voll.assign(z->tiefe, 0);
    // Comes last: the thread reads the fields that are set above without the lock.
    if (nebeneinander)
        z->faden = std::thread([this] { z->Erzeugen(); });
}

GGBandKern::~GGBandKern()
{
    if (!z->faden.joinable())
        return;
    {
        std::lock_guard<std::mutex> sperre(z->m);
        z->abbruch = true;
        z->geändert.notify_all();
    }
    z->faden.join();
}

std::size_t GGBandKern::Tiefe() const { return z->tiefe; }

long GGBandKern::Nehmen()
{
    if (!z->nebeneinander) {
        if (z->fertig)
            return -1;
        bool mehr = false;
        try {
            mehr = z->füllen(0);
        } catch (...) {
            z->fertig = true;
            throw;
        }
        z->fertig = !mehr;
        return mehr ? 0 : -1;
    }
    std::unique_lock<std::mutex> sperre(z->m);
    if (z->genommen) {
        // gelesen already counts the item taken before, hence the - 1: with tiefe 3 and gelesen 4,
        // slot 0 is freed and slot 1 comes next.
        z->voll[(z->gelesen - 1) % z->tiefe] = 0;
        z->genommen = false;
        z->geändert.notify_all();
    }
    const std::size_t slot = z->gelesen % z->tiefe;
    z->geändert.wait(sperre, [&] { return z->voll[slot] || z->fertig; });
    // Full slots go first, so items finished before an end or a failure still arrive.
    if (z->voll[slot]) {
        ++z->gelesen;
        z->genommen = true;
        return long(slot);
    }
    if (z->fehler) {
        std::exception_ptr e = z->fehler;
        // Thrown once; later calls answer -1.
        z->fehler = nullptr;
        std::rethrow_exception(e);
    }
    return -1;
}
