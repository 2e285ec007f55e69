// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "network/SystemSampleTicker.h"

#include "support/AsyncTesting.h"

#include <gtest/gtest.h>

using namespace nimbrel;
using nimbrel::testing::runEventLoopUntil;
using namespace std::chrono_literals;

namespace {

constexpr auto shortInterval = 5ms;
// How long a test waits to see that no further wake-up comes: many short intervals.
constexpr auto quietSpell = 150ms;

// A sampling loop's use of the ticker: each wake-up asks for the next until `wakes` is reached,
// then does `last`.
struct Loop {
    SystemSampleTicker ticker;
    int count = 0;
    int wakes = 3;
    std::function<void(Loop&)> last = [](Loop&) {
    };

    void sleep(std::chrono::nanoseconds interval)
    {
        ticker.schedule(interval, [this] {
            if (++count < wakes) {
                sleep(shortInterval);
            } else {
                last(*this);
            }
        });
    }
    bool quietFor(std::chrono::milliseconds spell)
    {
        const int before = count;
        return !runEventLoopUntil([&] { return count != before; }, spell);
    }
};

} // namespace

TEST(SystemSampleTicker, WakesWhileEachWakeUpAsksForTheNext)
{
    Loop loop;
    loop.sleep(shortInterval);
    ASSERT_TRUE(runEventLoopUntil([&] { return loop.count == 3; }));
    EXPECT_TRUE(loop.quietFor(quietSpell));

    // Asked for again from outside a wake-up, after it had stopped.
    loop.wakes = 5;
    loop.sleep(shortInterval);
    ASSERT_TRUE(runEventLoopUntil([&] { return loop.count == 5; }));
    EXPECT_TRUE(loop.quietFor(quietSpell));
}

// The repeating timer must not outlive a wake-up that asks for something else.
TEST(SystemSampleTicker, AWakeUpCanCancelOrChangeTheIntervalAndAnotherCanReplaceIt)
{
    Loop cancelled;
    cancelled.last = [](Loop& loop) {
        loop.ticker.schedule(shortInterval, [&loop] { ++loop.count; });
        loop.ticker.cancel();
    };
    cancelled.sleep(shortInterval);
    ASSERT_TRUE(runEventLoopUntil([&] { return cancelled.count == 3; }));
    EXPECT_TRUE(cancelled.quietFor(quietSpell));

    Loop slowed;
    slowed.last = [](Loop& loop) {
        loop.ticker.schedule(1h, [&loop] { ++loop.count; });
    };
    slowed.sleep(shortInterval);
    ASSERT_TRUE(runEventLoopUntil([&] { return slowed.count == 3; }));
    EXPECT_TRUE(slowed.quietFor(quietSpell));

    // Asked for from outside a wake-up, it replaces the pending one.
    Loop replaced;
    replaced.sleep(1h);
    EXPECT_TRUE(replaced.quietFor(quietSpell));
    replaced.sleep(shortInterval);
    EXPECT_TRUE(runEventLoopUntil([&] { return replaced.count == 3; }));
}
