// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "usage/UsageRecorder.h"

#include "UsagePrinting.h"
#include "support/DatabaseLock.h"
#include "support/FullDisk.h"
#include "support/ScopedTimeZone.h"
#include "support/TemporaryDirectory.h"

#include <ctime>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

using namespace nimbrel;
using namespace std::chrono_literals;
using nimbrel::testing::ScopedTimeZone;
using nimbrel::testing::TemporaryDirectory;

namespace {

constexpr std::uint64_t second = 1'000'000'000ULL;
// Readings of 2 February 2027 from noon UTC, the clock of the test's own time zone.
const WallClock::time_point noon = WallClock::from_time_t(1'801'569'600);
const LocalDate february2{2027, 2, 2};

class UsageRecorderTest : public ::testing::Test {
protected:
    ScopedTimeZone utc{"UTC"};
    TemporaryDirectory folder;
    std::filesystem::path file = folder.path() / "nimbrel" / "usage.sqlite3";
    std::vector<std::string> warnings;

    std::unique_ptr<UsageRecorder> recorder(const std::string& boot = "boot-a")
    {
        return std::make_unique<UsageRecorder>(
            file,
            UsageRecorder::Sources{boot, [](const std::string&) { return 125e6; },
                                   [this](const std::string& message) {
                                       warnings.push_back(message);
                                   }},
            60s, 0ms);
    }

    // A reading of eth0 (index `index`) `seconds` after the test's first second.
    static NetworkSnapshot reading(std::uint64_t download, std::uint64_t upload,
                                   std::uint64_t seconds, std::uint32_t index = 2)
    {
        return NetworkSnapshot(
            download, upload, noon + std::chrono::seconds(seconds), (1000 + seconds) * second,
            NetworkInterface("eth0", index, NetworkInterface::InterfaceType::ethernet));
    }

    ByteCounts stored()
    {
        std::string error;
        std::string warning;
        const auto database = UsageDatabase::open(file, error, warning);
        return database ? database->total(february2, february2) : ByteCounts{};
    }
};

} // namespace

// A run, then another: what flowed between them is credited by the rules of the counters'
// continuity, and nothing before the first reading ever seen.
TEST_F(UsageRecorderTest, TheGapBetweenRunsIsCreditedByTheCountersRules)
{
    struct Case {
        const char* name;
        std::string secondBoot;
        NetworkSnapshot next;
        ByteCounts expected;
    };
    const Case cases[] = {
        {"restarted in the same boot",
         "boot-a",
         reading(906'000, 50'100, 600),
         {1'000 + 900'000, 100 + 50'000}},
        {"after a reboot", "boot-b", reading(4'000, 2'000, 600), {1'000 + 4'000, 100 + 2'000}},
        {"the interface created anew",
         "boot-a",
         reading(7'000, 3'000, 600, 9),
         {1'000 + 7'000, 100 + 3'000}},
        {"the counters reset", "boot-a", reading(300, 20, 600), {1'000 + 300, 100 + 20}},
        {"more than the link carries",
         "boot-a",
         reading(1'000'000'000'000, 100, 601),
         {1'000, 100}},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(file.parent_path());
        warnings.clear();
        {
            auto first = recorder();
            first->take(reading(5'000, 0, 0));
            first->take(reading(6'000, 100, 1));
        }
        EXPECT_EQ(stored(), (ByteCounts{1'000, 100})) << c.name << ": written at the end";
        {
            auto second = recorder(c.secondBoot);
            second->take(c.next);
            EXPECT_EQ(second->total(february2, february2), c.expected) << c.name;
        }
        EXPECT_EQ(stored(), c.expected) << c.name;
        EXPECT_EQ(warnings.size(), (c.expected == ByteCounts{1'000, 100}) ? 1u : 0u) << c.name;
    }
    ASSERT_FALSE(warnings.empty());
    EXPECT_EQ(warnings.front(),
              "Not counting a reading of eth0: 999999994000 bytes down and 0 up in 600.0 s, more "
              "than 125000000 bytes a second could carry.");
}

// Two processes at once: one records and one reads, and when the recorder ends the other takes
// over from its marks; every byte is counted exactly once. Writes come once a minute.
// A first run on a new database that ends without its write, as by SIGKILL, before its first
// minute is out: the next start counts everything the counters carried since its first reading.
TEST_F(UsageRecorderTest, AFirstRunKilledBeforeItsFirstWriteLosesNothing)
{
    for (const std::uint64_t killedAt : {5u, 30u, 59u}) {
        SCOPED_TRACE(killedAt);
        std::filesystem::remove_all(file.parent_path());
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            auto first = recorder();
            for (std::uint64_t t = 0; t <= killedAt; ++t) {
                first->take(reading(5'000 + t * 1'000, t * 100, t));
            }
            // Ended at once, as a killed process ends: no flush, no destructors.
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        auto next = recorder();
        next->take(reading(5'000 + 600 * 1'000, 600 * 100, 600));
        next.reset();
        EXPECT_EQ(stored(), (ByteCounts{600 * 1'000, 600 * 100}));
    }
}

// A database that could be opened only to be read (a full disk, a read-only file) is opened
// again for the next minute's write, which succeeds once the file can be written; nothing of
// what came meanwhile is lost.
TEST_F(UsageRecorderTest, ADatabaseOpenedToBeReadIsOpenedAgainForTheNextWrite)
{
    auto panel = recorder();
    {
        const nimbrel::testing::FullDisk full(2048);
        panel->take(reading(0, 0, 0));
        panel->take(reading(1'000, 100, 1));
        panel->take(reading(61'000, 6'100, 61));
        panel->take(reading(122'000, 12'200, 122));
    }
    EXPECT_EQ(stored(), ByteCounts{});
    EXPECT_EQ(warnings.size(), 1u) << "told once, not at each minute's attempt";
    panel->take(reading(183'000, 18'300, 183));
    EXPECT_EQ(stored(), (ByteCounts{183'000, 18'300}));
}

TEST_F(UsageRecorderTest, OneProcessRecordsAndAnotherTakesOverWhenItEnds)
{
    auto panel = recorder();
    auto bar = recorder();
    std::uint64_t counter = 10'000;
    std::uint64_t t = 0;
    const auto both = [&](std::uint64_t bytes) {
        counter += bytes;
        ++t;
        if (panel) {
            panel->take(reading(counter, 0, t));
        }
        bar->take(reading(counter, 0, t));
    };
    both(0);
    EXPECT_TRUE(panel->isRecording());
    EXPECT_FALSE(bar->isRecording());
    for (int i = 0; i < 30; ++i) {
        both(100);
    }
    EXPECT_EQ(stored(), ByteCounts{}) << "nothing written before a minute has passed";
    for (int i = 0; i < 30; ++i) {
        both(100);
    }
    EXPECT_EQ(stored(), (ByteCounts{6'000, 0}));
    EXPECT_EQ(bar->total(february2, february2), (ByteCounts{6'000, 0}))
        << "the reader sees what was written";

    both(100);
    panel.reset();
    EXPECT_EQ(stored(), (ByteCounts{6'100, 0}));
    // The bar tries again a minute after its last try; what flows meanwhile is not lost.
    for (int i = 0; i < 59 && !bar->isRecording(); ++i) {
        both(100);
    }
    EXPECT_TRUE(bar->isRecording());
    bar->flush();
    EXPECT_EQ(stored(), (ByteCounts{counter - 10'000, 0}));
    EXPECT_TRUE(warnings.empty());
}

// The link's speed is asked once, not at every reading, and asked again before a step it would
// refuse: a link that renegotiated a faster speed keeps what it carried.
TEST_F(UsageRecorderTest, AsksTheLinksSpeedOnceAndAgainBeforeRefusing)
{
    int asked = 0;
    double speed = 1e6; // 8 Mbit/s
    UsageRecorder panel(file,
                        {"boot-a",
                         [&](const std::string&) {
                             ++asked;
                             return speed;
                         },
                         [this](const std::string& message) {
                             warnings.push_back(message);
                         }},
                        60s, 0ms);
    for (std::uint64_t s = 0; s < 10; ++s) {
        panel.take(reading(s * 100'000, 0, s));
    }
    EXPECT_EQ(asked, 1);
    speed = 125e6; // 1 Gbit/s now
    panel.take(reading(900'000 + 50'000'000, 0, 10));
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(panel.total(february2, february2), (ByteCounts{50'900'000, 0}));
    panel.take(reading(900'000 + 50'000'000 + 999'000'000'000, 0, 11));
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(warnings.size(), 1u) << "refused at the new speed too";
}

// A write that meets a locked database fails, says so once, and is kept: the next one writes all.
TEST_F(UsageRecorderTest, AFailedWriteIsKeptAndToldOnce)
{
    auto panel = recorder();
    panel->take(reading(0, 0, 0));
    panel->take(reading(500, 50, 1));
    {
        const nimbrel::testing::DatabaseLock lock(file);
        ASSERT_TRUE(lock.held());
        panel->flush();
        panel->take(reading(700, 70, 2));
        panel->flush();
    }
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings.front().find("Cannot save the usage"), std::string::npos) << warnings[0];
    panel->flush();
    EXPECT_EQ(stored(), (ByteCounts{700, 70}));
}

// Readings that are not counted (an unmetered connection, when only metered ones count) still
// move the marks on: what they carried is never credited later, in this run or the next.
TEST_F(UsageRecorderTest, ReadingsNotCountedAreFollowedButNeverCredited)
{
    {
        auto panel = recorder();
        panel->take(reading(0, 0, 0));
        panel->take(reading(1'000, 100, 1));
        panel->take(reading(51'000, 5'100, 2), false);
        panel->take(reading(52'000, 5'200, 3));
        EXPECT_EQ(panel->summary().today, (ByteCounts{2'000, 200}));
        panel->take(reading(90'000, 9'000, 4), false);
    }
    auto next = recorder();
    next->take(reading(90'500, 9'050, 600));
    EXPECT_EQ(next->summary().today, (ByteCounts{2'500, 250}));
}

// The report joins what is pending to what is stored, as the tooltip's totals do; forgetting
// drops both, and the counters go on from where they are.
TEST_F(UsageRecorderTest, TheReportHoldsWhatIsPendingAndForgettingClearsIt)
{
    auto panel = recorder();
    EXPECT_FALSE(panel->report()) << "no day to report on before the first reading";
    panel->take(reading(0, 0, 0));
    panel->take(reading(3'000, 300, 70)); // written
    panel->take(reading(3'500, 350, 80)); // pending
    auto report = panel->report();
    ASSERT_TRUE(report);
    EXPECT_EQ(report->today, (ByteCounts{3'500, 350}));
    EXPECT_EQ(report->lastSevenDays, (ByteCounts{3'500, 350}));
    EXPECT_EQ(report->thisMonth, panel->summary().thisMonth);
    ASSERT_EQ(report->interfaces.size(), 1u);
    EXPECT_EQ(report->interfaces[0].bytes, (ByteCounts{3'500, 350}));
    // The day's and the month's rows agree with the totals.
    ASSERT_EQ(report->days.size(), 1u);
    EXPECT_EQ(report->days[0].bytes, (ByteCounts{3'500, 350}));
    ASSERT_EQ(report->months.size(), 1u);
    EXPECT_EQ(report->months[0].bytes, (ByteCounts{3'500, 350}));

    EXPECT_EQ(panel->forgetHistory(), std::nullopt);
    EXPECT_EQ(panel->summary(), UsageSummary{});
    EXPECT_EQ(stored(), ByteCounts{});
    panel->take(reading(3'600, 360, 81));
    EXPECT_EQ(panel->report()->today, (ByteCounts{100, 10}));
    panel.reset();
    auto next = recorder();
    next->take(reading(3'700, 370, 700));
    EXPECT_EQ(next->summary().today, (ByteCounts{200, 20})) << "the marks outlived the forgetting";
}

// Only the recording process warns, each threshold once a month, also after a restart; one that
// could not be shown is asked for again a minute later, not at every reading.
TEST_F(UsageRecorderTest, EachAllowanceWarningIsDueOnceAMonthInTheRecordingProcess)
{
    constexpr std::uint64_t allowance = 10'000;
    auto panel = recorder();
    auto bar = recorder();
    panel->take(reading(0, 0, 0));
    bar->take(reading(0, 0, 0));
    EXPECT_EQ(panel->dueAllowanceWarning(allowance), std::nullopt);
    panel->take(reading(7'000, 1'000, 1));
    bar->take(reading(7'000, 1'000, 1));
    EXPECT_EQ(bar->dueAllowanceWarning(allowance), std::nullopt) << "the bar only reads";
    auto due = panel->dueAllowanceWarning(allowance);
    ASSERT_TRUE(due);
    EXPECT_EQ(due->percent, 80);
    EXPECT_EQ(due->usedBytes, 8'000u);
    EXPECT_EQ(due->monthStart, (LocalDate{2027, 2, 1}));

    panel->allowanceWarningNotShown();
    panel->take(reading(7'100, 1'000, 30));
    EXPECT_EQ(panel->dueAllowanceWarning(allowance), std::nullopt) << "asked again too soon";
    panel->take(reading(7'200, 1'000, 62));
    due = panel->dueAllowanceWarning(allowance);
    ASSERT_TRUE(due);
    panel->allowanceWarningShown(*due);
    EXPECT_EQ(panel->dueAllowanceWarning(allowance), std::nullopt);
    EXPECT_EQ(panel->dueAllowanceWarning(2 * allowance), std::nullopt) << "40 % of a new one";

    panel.reset();
    auto restarted = recorder();
    restarted->take(reading(7'300, 1'000, 120));
    EXPECT_EQ(restarted->dueAllowanceWarning(allowance), std::nullopt)
        << "shown before the restart";
    restarted->take(reading(9'000, 1'000, 121));
    due = restarted->dueAllowanceWarning(allowance);
    ASSERT_TRUE(due);
    EXPECT_EQ(due->percent, 100);
    // Another month (it began on the 3rd of January), warned of on its own.
    due = restarted->dueAllowanceWarning(allowance, 3);
    ASSERT_TRUE(due);
    EXPECT_EQ(due->monthStart, (LocalDate{2027, 1, 3}));
    EXPECT_TRUE(warnings.empty());
}
