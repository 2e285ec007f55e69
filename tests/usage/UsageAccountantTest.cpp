// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "usage/UsageAccountant.h"

#include "UsagePrinting.h"

#include <gtest/gtest.h>

using namespace nimbrel;
using Kind = UsageStep::Kind;

namespace {

// Checks how two successive readings of an interface's counters become traffic to credit. Each
// case hands the accountant the last mark, if there is one, and the present one, with a gigabit
// link as the bound on what is plausible. The step that comes back is compared by its kind, its
// credited bytes and its refusal text.
constexpr std::uint64_t second = 1'000'000'000ULL;
// A gigabit link: 125 MB a second each way.
constexpr double gigabit = 125e6;

CounterMark mark(const char* boot, std::uint32_t index, std::uint64_t download,
                 std::uint64_t upload, std::uint64_t seconds)
{
    // Marks carry nanoseconds; the tests count in whole seconds since the boot, which is why a
    // mark after a reboot may have a smaller time than the one before it.
    return {boot, index, {download, upload}, seconds * second};
}

} // namespace

TEST(UsageAccountant, CreditsWhatEachReadingAddsAcrossRestartsRebootsAndNewInterfaces)
{
    struct Case {
        const char* name;
        std::optional<CounterMark> last;
        CounterMark now;
        Kind kind;
        ByteCounts credited;
    };
    // A continued step credits the difference: 5,120,000 - 5,000,000 = 120,000 down. After a
    // restart the counters count whole, both of them even if only one fell: 800 down and 50,001
    // up, not 1 up. The bound is the time passed times 125 MB: 1 s allows 125 MB, so 1 GB is
    // refused; a new interface 10 s after the mark may hold 1.25 GB, not 5 GB; a boot 60 s old
    // allows 7.5 GB, not 90 GB. Ten minutes allow 75 GB, and exactly that much is still credited.
    const Case cases[] = {
        {"first sighting: its counters are of unknown age",
         std::nullopt,
         mark("boot-a", 2, 5'000'000, 1'000, 100),
         Kind::firstSighting,
         {}},
        {"the next second",
         mark("boot-a", 2, 5'000'000, 1'000, 100),
         mark("boot-a", 2, 5'120'000, 3'000, 101),
         Kind::continued,
         {120'000, 2'000}},
        {"restarted in the same boot an hour later: the whole gap counts",
         mark("boot-a", 2, 5'000'000, 1'000, 100),
         mark("boot-a", 2, 905'000'000, 51'000, 3700),
         Kind::continued,
         {900'000'000, 50'000}},
        {"nothing moved",
         mark("boot-a", 2, 7, 7, 100),
         mark("boot-a", 2, 7, 7, 160),
         Kind::continued,
         {}},
        {"a reboot: the counters started again from zero",
         mark("boot-a", 2, 900'000'000, 50'000, 3700),
         mark("boot-b", 2, 4'000, 2'000, 60),
         Kind::countersRestarted,
         {4'000, 2'000}},
        {"a reboot with counters higher than before still starts from zero",
         mark("boot-a", 2, 1'000, 1'000, 3700),
         mark("boot-b", 2, 9'000, 5'000, 60),
         Kind::countersRestarted,
         {9'000, 5'000}},
        {"the interface deleted and created anew (a new index)",
         mark("boot-a", 2, 900'000'000, 50'000, 3700),
         mark("boot-a", 7, 30'000, 10'000, 3760),
         Kind::countersRestarted,
         {30'000, 10'000}},
        {"counters lower than before on the same index (a driver reset)",
         mark("boot-a", 2, 900'000'000, 50'000, 3700),
         mark("boot-a", 2, 800, 50'001, 3701),
         Kind::countersRestarted,
         {800, 50'001}},
        {"more in a second than a gigabit link carries",
         mark("boot-a", 2, 0, 0, 100),
         mark("boot-a", 2, 1'000'000'000, 0, 101),
         Kind::refused,
         {}},
        {"an absurd upload alone is refused too",
         mark("boot-a", 2, 0, 0, 100),
         mark("boot-a", 2, 10, 900'000'000, 102),
         Kind::refused,
         {}},
        {"after a reboot, more than the link could carry since the boot",
         mark("boot-a", 2, 0, 0, 100),
         mark("boot-b", 2, 90'000'000'000, 0, 60),
         Kind::refused,
         {}},
        {"a new interface cannot hold more than arrived since the mark",
         mark("boot-a", 2, 0, 0, 100),
         mark("boot-a", 9, 5'000'000'000, 0, 110),
         Kind::refused,
         {}},
        {"full speed for ten minutes is plausible",
         mark("boot-a", 2, 0, 0, 100),
         mark("boot-a", 2, 75'000'000'000, 75'000'000'000, 700),
         Kind::continued,
         {75'000'000'000, 75'000'000'000}},
    };
    for (const auto& c : cases) {
        const UsageStep step = UsageAccountant::step(c.last, c.now, gigabit);
        EXPECT_EQ(step.kind, c.kind) << c.name;
        EXPECT_EQ(step.credited, c.credited) << c.name;
        // A reason is given with a refusal and with no other kind, so an empty text must mean that
        // the step was accepted.
        EXPECT_EQ(step.refusal.empty(), c.kind != Kind::refused) << c.name << ": " << step.refusal;
    }
}

TEST(UsageAccountant, ARefusalSaysWhatWasSeenAndWhatTheLinkCarries)
{
    // Only the download is beyond the link here; the 5 bytes up show that the text names both
    // directions whichever was too high.
    const UsageStep step = UsageAccountant::step(mark("boot-a", 2, 0, 0, 100),
                                                 mark("boot-a", 2, 1'000'000'000, 5, 101), gigabit);
    ASSERT_EQ(step.kind, Kind::refused);
    EXPECT_EQ(step.refusal, "1000000000 bytes down and 5 up in 1.0 s, more than 125000000 bytes a "
                            "second could carry");
}
