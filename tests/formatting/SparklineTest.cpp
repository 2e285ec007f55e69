// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "formatting/Sparkline.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

using namespace nimbrel;

// Feeds rows of optional speeds to the renderer and compares the drawn block characters, one per
// value, across ramps, gaps, bad readings and an empty row.
TEST(Sparkline, ScalesToTheLargestValueWithGapsAsSpaces)
{
    constexpr double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        std::vector<std::optional<double>> values;
        const char* expected;
    };
    // The largest finite value gets the top of eight blocks: with 4 as the largest, 2 falls at 3.5
    // of seven steps and is expected as the fifth block.
    const Case cases[] = {
        {"a ramp", {0, 1, 2, 3, 4, 5, 6, 7}, "▁▂▃▄▅▆▇█"},
        {"nothing at all", {0, 0, 0}, "▁▁▁"},
        {"a trickle beside a burst still shows", {1, 1'000'000, 0}, "▂█▁"},
        {"all alike", {5e6, 5e6}, "██"},
        {"gaps", {std::nullopt, 2, std::nullopt, 4}, " ▅ █"},
        {"only gaps", {std::nullopt, std::nullopt}, "  "},
        {"values no reading gives count as nothing", {std::nan(""), -3, infinity, 8}, "▁▁▁█"},
        {"none", {}, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Sparkline::render(c.values), c.expected) << c.name;
    }
}
