// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "measurement/SpeedHistory.h"

#include <gtest/gtest.h>

using namespace nimbrel;

namespace {

// Appends measurements at chosen instants to a history and reads them back as one slot per second,
// oldest first. Instants are plain nanosecond counts passed in by the tests, so no clock or
// waiting is involved. The first test covers how instants map to slots and where gaps appear; the
// second overfills the ring to see which samples survive.
constexpr std::uint64_t second = 1'000'000'000ULL;

SpeedMeasurement measured(double download, std::uint64_t nanoseconds,
                          const std::string& interface = "wlp2s0")
{
    return SpeedMeasurement(NetworkSpeed(download), NetworkSpeed(download / 10), 1.0, nanoseconds,
                            NetworkInterface(interface, 3, NetworkInterface::InterfaceType::wifi));
}

// The download speeds of the slots, -1 for a gap.
std::vector<double> downloads(const std::vector<std::optional<SpeedSample>>& slots)
{
    std::vector<double> speeds;
    for (const auto& slot : slots) {
        // -1 can stand for a gap because the speeds used in these tests are all positive.
        speeds.push_back(slot ? slot->downloadBytesPerSecond : -1);
    }
    return speeds;
}

} // namespace

// Each second's slot holds the measurement taken nearest to it, late ticks included; seconds
// without one (a suspend, a new interface's first second) are gaps, not joined up.
TEST(SpeedHistory, ReadsTheLastSecondsWithGapsWhereNothingWasMeasured)
{
    struct Case {
        const char* name;
        std::vector<std::pair<double, std::uint64_t>> appended; // (download, instant)
        std::uint64_t now;
        std::size_t seconds;
        std::vector<double> expected;
    };
    // In the late-or-early case, 10.3 s goes to the slot for 10, 11.02 s to 11 and 11.99 s to 12,
    // so two measurements within the same whole second still get a slot each.
    const Case cases[] = {
        {"one a second",
         {{1, 10 * second}, {2, 11 * second}, {3, 12 * second}},
         12 * second,
         3,
         {1, 2, 3}},
        {"ticks a little late or early",
         {{1, 10 * second + 300'000'000},
          {2, 11 * second + 20'000'000},
          {3, 11 * second + 990'000'000}},
         12 * second,
         3,
         {1, 2, 3}},
        {"a suspend in between",
         {{1, 10 * second}, {2, 11 * second}, {3, 15 * second}},
         15 * second,
         6,
         {1, 2, -1, -1, -1, 3}},
        {"older than the span", {{1, 1 * second}, {2, 9 * second}}, 10 * second, 3, {-1, 2, -1}},
        {"nothing yet", {}, 10 * second, 2, {-1, -1}},
        {"a measurement after now is not read",
         {{1, 9 * second}, {2, 11 * second}},
         10 * second,
         2,
         {1, -1}},
    };
    for (const Case& c : cases) {
        SpeedHistory history;
        for (const auto& [download, instant] : c.appended) {
            history.append(measured(download, instant), instant);
        }
        EXPECT_EQ(downloads(history.lastSeconds(c.now, c.seconds)), c.expected) << c.name;
    }
}

// The ring keeps the newest hour: the oldest go as new ones come, and each keeps its interface.
TEST(SpeedHistory, KeepsTheNewestHourAndEachSamplesInterface)
{
    SpeedHistory history;
    const std::size_t total = SpeedHistory::capacity + 10;
    // Counting from 1 makes each download speed equal to its second, so a value read back tells
    // which sample it was. The last two use another interface.
    for (std::size_t i = 1; i <= total; ++i) {
        history.append(measured(static_cast<double>(i), i * second,
                                i > total - 2 ? "wwp0s20f0u6i12" : "enp3s0"),
                       i * second);
    }
    EXPECT_EQ(history.size(), SpeedHistory::capacity);
    EXPECT_EQ(history.newest().downloadBytesPerSecond, static_cast<double>(total));
    EXPECT_EQ(history.newest().uploadBytesPerSecond, static_cast<double>(total) / 10);
    // The slots run from second 6 to second capacity + 10. Samples 1 to 10 have been pushed out,
    // so index 4, second 10, is a gap and index 5, second 11, is the oldest one kept.
    const auto hour = history.lastSeconds(total * second, SpeedHistory::capacity + 5);
    EXPECT_FALSE(hour[4].has_value()) << "older than the ring";
    ASSERT_TRUE(hour[5].has_value());
    EXPECT_EQ(hour[5]->downloadBytesPerSecond, 11.0) << "the oldest kept";
    EXPECT_EQ(hour.back()->interfaceName(), "wwp0s20f0u6i12");
    EXPECT_EQ(hour[hour.size() - 3]->interfaceName(), "enp3s0");
}
