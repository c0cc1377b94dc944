// Parts of one job side by side, the caller's own part among them.
#include "common/nebenlaeufig.h"
#include "support/frist.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

// The caller's part runs on its thread beside the others (the three can only meet when they
// run at the same time); the waiting, on the caller's thread too, begins once its part has
// ended and lasts until the last of the others has (the second ends only after a wait).
TEST(Nebenlaeufig, DerEigeneTeilLäuftNebenDenAnderen)
{
    const Frist frist(120, "the caller's part and two others waiting for each other");
    const std::thread::id aufrufer = std::this_thread::get_id();
    std::atomic<int> da = 0;
    const auto treffen = [&] {
        ++da;
        while (da < 3)
            std::this_thread::yield();
    };
    std::atomic<bool> hierZuEnde = false, gewartet = false, andererFaden = true;
    bool hierAufDemAufrufer = false, wartenAufDemAufrufer = true, wartenVorDemEnde = false;
    Nebenläufig(
        [&] {
            hierAufDemAufrufer = std::this_thread::get_id() == aufrufer;
            treffen();
            hierZuEnde = true;
        },
        2,
        [&](std::size_t k) {
            if (std::this_thread::get_id() == aufrufer)
                andererFaden = false;
            treffen();
            if (k == 1)
                while (!gewartet)
                    std::this_thread::yield();
        },
        [&] {
            wartenAufDemAufrufer = wartenAufDemAufrufer && std::this_thread::get_id() == aufrufer;
            wartenVorDemEnde = wartenVorDemEnde || !hierZuEnde;
            gewartet = true;
        });
    EXPECT_EQ(da, 3);
    EXPECT_TRUE(hierAufDemAufrufer);
    EXPECT_TRUE(andererFaden);
    EXPECT_TRUE(gewartet);
    EXPECT_TRUE(wartenAufDemAufrufer);
    EXPECT_FALSE(wartenVorDemEnde);

    // The caller's failure comes once the others have ended, after a failure of theirs.
    std::atomic<bool> fertig = false;
    try {
        Nebenläufig([] { throw std::runtime_error("hier"); }, 1, [&](std::size_t) { fertig = true; });
        ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "hier");
        EXPECT_TRUE(fertig);
    }
    try {
        Nebenläufig([] { throw std::runtime_error("hier"); }, 1, [](std::size_t) { throw std::runtime_error("teil"); });
        ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "teil");
    }
}
