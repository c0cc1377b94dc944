/*
 * Runs jobs one after another on one thread, fed from a bounded queue. The giving thread appends
 * and the worker loop takes from the front, both under one mutex; a single condition variable
 * announces new jobs, finished jobs and the end. The first exception is stored and rethrown on the
 * giving thread.
 */
#include "exchange/dxf/dxfnebenlaeufig.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

struct DXFArbeiter::Zustand
{
    size_t höchstens;
    std::mutex m;
    std::condition_variable geändert;
    std::deque<std::function<void()>> aufträge;
    bool läuft = false;   // a job is running
    bool ende = false;
    std::exception_ptr fehler;
    std::thread faden;

    void Arbeiten()
    {
        std::unique_lock<std::mutex> sperre(m);
        for (;;) {
            geändert.wait(sperre, [&] { return ende || !aufträge.empty(); });
            if (aufträge.empty())
                return;
            std::function<void()> a = std::move(aufträge.front());
            aufträge.pop_front();
            läuft = true;
            // After a failure the jobs are still taken out, just not run, so that a wait for an
            // empty queue can end.
            const bool überspringen = fehler != nullptr;
            sperre.unlock();
            std::exception_ptr e;
            if (!überspringen) {
                try {
                    a();
                } catch (...) {
                    e = std::current_exception();
                }
            }
            // Frees what the job holds outside the lock and before läuft drops, so it is gone when
            // Beenden returns.
            a = nullptr;
            sperre.lock();
            if (e && !fehler)
                fehler = e;
            läuft = false;
            geändert.notify_all();
        }
    }
};

DXFArbeiter::DXFArbeiter(size_t höchstens) : z(std::make_unique<Zustand>())
{
    // With 0 no job would ever fit and Geben would wait forever.
    z->höchstens = höchstens ? höchstens : 1;
    z->faden = std::thread([this] { z->Arbeiten(); });
}

DXFArbeiter::~DXFArbeiter()
{
    {
        std::lock_guard<std::mutex> sperre(z->m);
        z->ende = true;
        z->aufträge.clear();
        z->geändert.notify_all();
    }
    z->faden.join();
}

void DXFArbeiter::Geben(std::function<void()> auftrag)
{
    std::unique_lock<std::mutex> sperre(z->m);
    z->geändert.wait(sperre, [&] { return z->aufträge.size() < z->höchstens || z->fehler; });
    if (z->fehler)
        std::rethrow_exception(z->fehler);
    z->aufträge.push_back(std::move(auftrag));
    z->geändert.notify_all();
}

void DXFArbeiter::Beenden()
{
    std::unique_lock<std::mutex> sperre(z->m);
    // The running job has already left the queue, so an empty queue alone does not mean done.
    z->geändert.wait(sperre, [&] { return z->aufträge.empty() && !z->läuft; });
    if (z->fehler)
        std::rethrow_exception(z->fehler);
}
