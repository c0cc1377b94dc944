#pragma once
// A bound on a test whose work could fail by never ending (a lookup in a table without a
// free slot, a loop whose end never comes): when the scope has not ended within its
// seconds, the test program names the test and the work and ends with a failure, so the
// run learns of it at once instead of at the test runner's own limit. The bound is
// generous: it tells ending from not ending, never fast from slow.
//
// Work done by this process is bounded by the processor time of the process (all its
// threads), times the build's Kostenfaktor(): on a busy machine the work gets less of the
// processor and takes longer on the clock, while what it costs stays the same, and a loop
// without end spends processor time all along. A far higher bound on the clock (ten times the
// seconds, at least 600 s) stays as the last resort for work that stops without spending
// any.
//
// Where the work waits for something outside this process (a child that runs, a service
// that answers, a lock another process holds, a pipe that is opened) its own processor time
// tells nothing: such a bound counts the clock (Fristmaß::Uhr).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "support/rechenzeit.h"

enum class Fristmaß { Rechenzeit, Uhr };

class Frist
{
public:
    Frist(int sekunden, std::string was, Fristmaß maß = Fristmaß::Rechenzeit)
        : wächter([this, sekunden, was = std::move(was), maß] { Wachen(sekunden, was, maß); })
    {
    }
    ~Frist()
    {
        {
            std::lock_guard<std::mutex> sperre(m);
            fertig = true;
        }
        ende.notify_all();
        wächter.join();
    }
    Frist(const Frist&) = delete;
    Frist& operator=(const Frist&) = delete;

private:
    void Wachen(int sekunden, const std::string& was, Fristmaß maß)
    {
        using Uhrzeit = std::chrono::steady_clock;
        const Uhrzeit::time_point beginn = Uhrzeit::now();
        const double rechenbeginn = Prozessrechenzeit();
        const double rechengrenze = sekunden * Kostenfaktor();
        const int uhrgrenze = maß == Fristmaß::Uhr ? sekunden : std::max(10 * sekunden, 600);
        const Uhrzeit::time_point uhrende = beginn + std::chrono::seconds(uhrgrenze);
        std::unique_lock<std::mutex> sperre(m);
        if (maß == Fristmaß::Uhr) {
            if (ende.wait_until(sperre, uhrende, [this] { return fertig; }))
                return;
        } else {
            // The processor time is looked at four times a second: when the work is ended, each
            // of its threads has spent at most a quarter of a second beyond the bound.
            while (Prozessrechenzeit() - rechenbeginn < rechengrenze && Uhrzeit::now() < uhrende)
                if (ende.wait_for(sperre, std::chrono::milliseconds(250), [this] { return fertig; }))
                    return;
        }
        const double gerechnet = Prozessrechenzeit() - rechenbeginn;
        const long long verstrichen =
            std::chrono::duration_cast<std::chrono::seconds>(Uhrzeit::now() - beginn).count();
        const ::testing::TestInfo* t = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string test = t ? std::string(t->test_suite_name()) + "." + t->name() : std::string("?");
        std::fflush(stdout);
        // Numbers without the C library's locale (a German one writes a decimal comma).
        const long long zehntel = std::llround(gerechnet * 10);
        if (maß == Fristmaß::Rechenzeit && gerechnet >= rechengrenze)
            std::fprintf(stderr, "\n%s: %s did not end within %lld s of processor time (in %lld s)\n", test.c_str(),
                         was.c_str(), std::llround(rechengrenze), verstrichen);
        else
            std::fprintf(stderr, "\n%s: %s did not end within %d s (processor time %lld.%lld s)\n", test.c_str(),
                         was.c_str(), uhrgrenze, zehntel / 10, zehntel % 10);
        std::fflush(stderr);
        std::_Exit(1);
    }

    std::mutex m;
    std::condition_variable ende;
    bool fertig = false;
    std::thread wächter;   // last: it starts once the others are there
};
