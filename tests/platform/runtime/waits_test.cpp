/*
 * Checks the random waits with a hook in place of the sleep: while a ScopedWaitHook lives, each
 * wait is handed to it in microseconds and the call returns at once. Hooks nest, and the last test
 * shows that the real sleep returns when the outermost one is gone.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "platform/runtime/waits.h"

namespace {

TEST(Waits, AHookCountsTheWaitsInsteadOfSleeping) {
    std::vector<int64_t> waits;
    rt::ScopedWaitHook hook([&](int64_t micros) { waits.push_back(micros); });
    for (int i = 0; i < 2000; ++i) rt::RegisterWait();
    for (int i = 0; i < 2000; ++i) rt::OfficeWait();
    // Stops the test on a wrong count, since the loops below index up to 3999.
    ASSERT_EQ(waits.size(), 4000u);
    int64_t lowest = INT64_MAX, highest = 0;
    for (size_t i = 0; i < 2000; ++i) {
        EXPECT_GE(waits[i], rt::kRegisterWaitMin);
        EXPECT_LE(waits[i], rt::kRegisterWaitMax);
        lowest = std::min(lowest, waits[i]);
        highest = std::max(highest, waits[i]);
    }
    for (size_t i = 2000; i < 4000; ++i) {
        EXPECT_GE(waits[i], 1000);
        EXPECT_LE(waits[i], 20999);
    }
    // Spread over the range, not one fixed wait.
    EXPECT_LT(lowest, 3000);
    EXPECT_GT(highest, 19000);
}

TEST(Waits, BoundsAreInclusiveInEitherOrder) {
    std::vector<int64_t> waits;
    rt::ScopedWaitHook hook([&](int64_t micros) { waits.push_back(micros); });
    EXPECT_EQ(rt::RandomWait(7, 7), 7);
    // A negative bound counts as no wait, so 0 is the only value left.
    EXPECT_EQ(rt::RandomWait(-5, 0), 0);
    bool sawLow = false, sawHigh = false;
    for (int i = 0; i < 200; ++i) {
        // Bounds given the wrong way round mean the same range; 200 draws from three values make
        // missing either end practically impossible.
        int64_t w = rt::RandomWait(3, 1);
        EXPECT_TRUE(w >= 1 && w <= 3) << w;
        sawLow = sawLow || w == 1;
        sawHigh = sawHigh || w == 3;
    }
    EXPECT_TRUE(sawLow && sawHigh);
    // The two single calls and the 200 draws: the wait of 0 reaches the hook too.
    EXPECT_EQ(waits.size(), 202u);
}

TEST(Waits, WithoutAHookTheWaitIsARealSleep) {
    {
        rt::ScopedWaitHook outer([](int64_t) {});
        {
            std::vector<int64_t> inner;
            rt::ScopedWaitHook hook([&](int64_t m) { inner.push_back(m); });
            rt::RandomWait(1, 1);
            EXPECT_EQ(inner.size(), 1u);
        }
        // The outer hook is back: no sleep. A wait of a minute that returns within half of it did not sleep,
        // however loaded the machine.
        const auto start = std::chrono::steady_clock::now();
        rt::RandomWait(60000000, 60000000);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    }
    const auto start = std::chrono::steady_clock::now();
    // The returned wait is the one slept, so it serves as the lower limit; no upper limit is
    // checked, as a sleep may run over.
    int64_t w = rt::RandomWait(20000, 21000);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::microseconds(w));
}

}  // namespace
