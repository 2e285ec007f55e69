// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/ActivitySummary.h"
#include "settings/SpeedAxis.h"

#include <cmath>

#include <gtest/gtest.h>

using namespace nimbrel;

TEST(SpeedAxis, RoundStepsAboveTheLargestSpeedInEitherUnit)
{
    struct Case {
        double largest; // bytes per second
        DataUnit unit;
        std::vector<std::string> labels;
    };
    // The top is the first round step at or above the largest speed: 12.3 MB/s with steps of 5
    // ends at 15, while exactly 10 MB/s ends at 10 with no spare step. Zero is labelled in K even
    // where the next ticks are in B/s. NaN gives the same axis as 0.
    const Case cases[] = {
        {0, DataUnit::bytes, {"0 KB/s", "200 B/s", "400 B/s", "600 B/s", "800 B/s", "1 KB/s"}},
        {12'300'000, DataUnit::bytes, {"0 KB/s", "5 MB/s", "10 MB/s", "15 MB/s"}},
        {10'000'000,
         DataUnit::bytes,
         {"0 KB/s", "2 MB/s", "4 MB/s", "6 MB/s", "8 MB/s", "10 MB/s"}},
        {1'500, DataUnit::bytes, {"0 KB/s", "500 B/s", "1 KB/s", "1.5 KB/s"}},
        {2'450'000,
         DataUnit::bytes,
         {"0 KB/s", "500 KB/s", "1 MB/s", "1.5 MB/s", "2 MB/s", "2.5 MB/s"}},
        // 12.3 MB/s is 98.4 Mb/s; 125 MB/s is 1 Gb/s.
        {12'300'000,
         DataUnit::bits,
         {"0 Kb/s", "20 Mb/s", "40 Mb/s", "60 Mb/s", "80 Mb/s", "100 Mb/s"}},
        {125'000'000,
         DataUnit::bits,
         {"0 Kb/s", "200 Mb/s", "400 Mb/s", "600 Mb/s", "800 Mb/s", "1 Gb/s"}},
        {std::nan(""),
         DataUnit::bytes,
         {"0 KB/s", "200 B/s", "400 B/s", "600 B/s", "800 B/s", "1 KB/s"}},
    };
    for (const Case& c : cases) {
        const SpeedAxis axis = SpeedAxis::fitting(c.largest, c.unit);
        EXPECT_EQ(axis.labels, c.labels) << c.largest;
        ASSERT_EQ(axis.ticks.size(), axis.labels.size());
        EXPECT_EQ(axis.ticks.back(), axis.top);
        // Comparisons with NaN are false, so that row would fail here although its axis is right.
        if (std::isfinite(c.largest)) {
            EXPECT_GE(axis.top, c.largest) << "the largest speed fits";
            EXPECT_EQ(axis.fraction(c.largest), c.largest / axis.top);
        }
    }
    // A quiet connection draws low: the top is at least 1 K of the unit.
    EXPECT_EQ(SpeedAxis::fitting(120, DataUnit::bytes).top, 1000);
    // The axis stays in bytes per second for either unit: 1 Kb/s is 1000 / 8 = 125.
    EXPECT_EQ(SpeedAxis::fitting(120, DataUnit::bits).top, 125);
    const SpeedAxis axis = SpeedAxis::fitting(1'000'000, DataUnit::bytes);
    // Speeds outside the axis are clamped to its ends, so they cannot be drawn beyond the graph.
    EXPECT_EQ(axis.fraction(-5), 0.0);
    EXPECT_EQ(axis.fraction(5e9), 1.0);
}

// A scripted hour: the figures leave the gaps out, and the description reads them in the unit.
TEST(ActivitySummary, PeakAndAverageOfTheMeasuredSecondsAndTheirDescription)
{
    constexpr std::uint64_t second = 1'000'000'000ULL;
    SpeedHistory history;
    for (std::uint64_t s = 1; s <= 3600; ++s) {
        // Leaves out seconds 1001 to 1100, so 3600 - 100 = 3500 are measured.
        if (s > 1000 && s <= 1100) {
            continue; // a suspend
        }
        // A steady 1 MB/s down and 100 KB/s up, with one burst of 12.3 MB/s down.
        const double download = s == 2000 ? 12'300'000 : 1'000'000;
        history.append(SpeedMeasurement(NetworkSpeed(download), NetworkSpeed(100'000), 1.0,
                                        s * second, std::nullopt),
                       s * second);
    }
    const auto hour = ActivitySummary::of(history.lastSeconds(3600 * second, 3600));
    EXPECT_EQ(hour.measuredSeconds, 3500u);
    EXPECT_EQ(hour.download.peak, 12'300'000);
    // The burst adds 11.3 MB over the steady rate, spread over the 3500 measured seconds: about
    // 1,003,229 bytes per second. Dividing by 3600 would count the gap as silence.
    EXPECT_NEAR(hour.download.average, 1'000'000 + 11'300'000.0 / 3500, 1e-6);
    EXPECT_EQ(hour.upload.average, 100'000);
    EXPECT_EQ(hour.description(ActivitySpan::lastHour, DataUnit::bytes),
              "Last hour: download peak 12.3 MB/s, average 1 MB/s; upload peak 100 KB/s, "
              "average 100 KB/s");
    // The average is converted before it is rounded: 1,003,229 × 8 gives 8.03 Mb/s, not 8 times
    // the "1 MB/s" shown above.
    EXPECT_EQ(hour.description(ActivitySpan::lastHour, DataUnit::bits),
              "Last hour: download peak 98.4 Mb/s, average 8.03 Mb/s; upload peak 800 Kb/s, "
              "average 800 Kb/s");

    // The 60 seconds ending at 1100 lie wholly inside the gap, though the history goes on after
    // them. With no seconds to average, the description says so instead of showing zeros.
    const auto quiet = ActivitySummary::of(history.lastSeconds(1100 * second, 60));
    EXPECT_EQ(quiet.measuredSeconds, 0u);
    EXPECT_EQ(quiet.description(ActivitySpan::lastMinute, DataUnit::bytes),
              "Last 60 seconds: nothing measured");
}
