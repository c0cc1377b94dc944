#pragma once
// A bound on a test whose work could fail by never ending (a lookup in a table without a
// free slot, a loop whose end never comes): when the scope has not ended within its
// seconds, the test program names the test and the work and ends with a failure, so the
// run learns of it at once instead of at the test runner's own limit. The bound is
// generous: it tells ending from not ending, never fast from slow.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

class Frist
{
public:
    Frist(int sekunden, std::string was)
        : wächter([this, sekunden, was = std::move(was)] {
              std::unique_lock<std::mutex> sperre(m);
              if (ende.wait_for(sperre, std::chrono::seconds(sekunden), [this] { return fertig; }))
                  return;
              const ::testing::TestInfo* t = ::testing::UnitTest::GetInstance()->current_test_info();
              std::fflush(stdout);
              std::fprintf(stderr, "\n%s.%s: %s did not end within %d s\n", t ? t->test_suite_name() : "?",
                           t ? t->name() : "?", was.c_str(), sekunden);
              std::fflush(stderr);
              std::_Exit(1);
          })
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
    std::mutex m;
    std::condition_variable ende;
    bool fertig = false;
    std::thread wächter;   // last: it starts once the others are there
};
