// The millisecond clock. Built twice: against the gettimeofday clock and
// against the Windows multimedia clock (over our own layer on Linux).
#include <gtest/gtest.h>

#include "tio/timer.h"

namespace {

TEST(Timer, FirstReadingIsWithinTheFirstSecondAndReadingsNeverDecrease)
{
    tio::Timer timer;
    const long first = timer.getTime();
    EXPECT_GE(first, 0);
    EXPECT_LE(first, 999);
    long previous = first;
    for (int i = 0; i < 100000; ++i) {
        const long now = timer.getTime();
        ASSERT_GE(now, previous);
        previous = now;
    }
}

TEST(Timer, DelayWaitsAtLeastTheGivenTime)
{
    tio::Timer timer;
    for (long ms : {0L, 1L, 30L}) {
        const long before = timer.getTime();
        timer.delay(ms);
        EXPECT_GE(timer.getTime() - before, ms) << "delay(" << ms << ")";
    }
    // A negative wait is no wait. What can go wrong is a wait without end (a
    // negative count taken as a huge one); the bound is far above anything a
    // busy machine adds to a call that returns at once.
    const long before = timer.getTime();
    timer.delay(-5);
    EXPECT_LT(timer.getTime() - before, 30000);
}

}  // namespace
