// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "usage/AllowanceWarning.h"

#include <gtest/gtest.h>

using namespace nimbrel;

// Checks which allowance warning is due for a given use, and the words it is shown with. Each
// table row gives the bytes used and the shares already warned of, against an allowance of 50 GB;
// the edges of the range and the message follow.
TEST(AllowanceWarning, TheHighestShareReachedAndNotYetWarnedOfIsDue)
{
    constexpr std::uint64_t gigabyte = 1'000'000'000;
    constexpr std::uint64_t allowance = 50 * gigabyte;
    struct Case {
        const char* name;
        std::uint64_t used;
        std::set<int> given;
        std::optional<int> due;
    };
    // 80 % of 50 GB is 40 GB, so one byte less is still below it. 70 GB passes both shares, yet
    // only 100 is due, and once 100 is given a missed 80 is not made up for.
    const Case cases[] = {
        {"below 80 %", 40 * gigabyte - 1, {}, std::nullopt},
        {"exactly 80 %", 40 * gigabyte, {}, 80},
        {"80 % already warned of", 45 * gigabyte, {80}, std::nullopt},
        {"100 % after 80 %", 50 * gigabyte, {80}, 100},
        {"both passed between two looks: one warning", 70 * gigabyte, {}, 100},
        {"100 % already warned of", 70 * gigabyte, {80, 100}, std::nullopt},
        {"100 % warned of, 80 % never", 70 * gigabyte, {100}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AllowanceWarning::due(c.used, allowance, c.given), c.due) << c.name;
    }
    // No overflow near the top of the range, and an allowance too small to have shares.
    EXPECT_EQ(AllowanceWarning::due(UINT64_MAX, UINT64_MAX / 100 * 99, {}), 100);
    EXPECT_EQ(AllowanceWarning::due(1, 1, {}), 100);
    EXPECT_EQ(AllowanceWarning::due(100, 0, {}), std::nullopt);

    // Gigabytes are decimal here: 40,200,000,000 bytes read as 40.2 GB.
    const AllowanceWarning warning{{2027, 2, 1}, allowance, 80, 40'200'000'000};
    EXPECT_EQ(warning.message(), "You have used 40.2 GB of your 50 GB this month");
}
