// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "menubar/CompactTitle.h"

#include "menubar/MenuBarContent.h"

#include <gtest/gtest.h>

using namespace nimbrel;

namespace {

// The number is rounded to one decimal below 10 and to a whole number from there on, and a
// trailing .0 is dropped. Rounding may change the form: 9.96 becomes 10K, and 999.6 KB/s becomes
// 1M instead of the five characters of 1000K. Text that is not a known speed is cut to its first
// four characters, so "7 XB/s" gives "7 XB".
TEST(CompactTitle, SpeedsShrinkToFourCharacters)
{
    struct Case {
        const char* text;
        const char* compact;
    };
    // In bits the painted number is the bit rate; the tooltip names the unit.
    const Case cases[] = {
        {"0 KB/s", "0K"},       {"1.5 KB/s", "1.5K"},    {"2.45 MB/s", "2.5M"},
        {"9.94 KB/s", "9.9K"},  {"9.96 KB/s", "10K"},    {"120 KB/s", "120K"},
        {"999.4 KB/s", "999K"}, {"999.6 KB/s", "1M"},    {"1.0 GB/s", "1G"},
        {"12.34 TB/s", "12T"},  {"not a speed", "not "}, {"", ""},
        {"-3 KB/s", "-3 K"},    {"7 XB/s", "7 XB"},      {"0 Kb/s", "0K"},
        {"19.6 Mb/s", "20M"},   {"9.87 Kb/s", "9.9K"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CompactTitle::compactSpeed(c.text), c.compact) << c.text;
        EXPECT_LE(CompactTitle::compactSpeed(c.text).size(), CompactTitle::maximumLength);
    }
}

// Each line takes the colour of the one arrow or label before its speed; the combined arrows
// stand before one speed and say nothing of its direction.
TEST(CompactTitle, LinesFollowEveryDisplayStyle)
{
    // The two fixed colours mark a line whose direction is known; the plain text colour is
    // expected where no single arrow or label names one.
    const RunColor download{RunColor::Kind::fixed, MenuBarAppearance::downloadColor};
    const RunColor upload{RunColor::Kind::fixed, MenuBarAppearance::uploadColor};
    const RunColor text = MenuBarAppearance::textColor;
    struct Case {
        const char* name;
        DisplayMode mode;
        BothDirectionsStyle both;
        SingleDirectionArrowStyle single;
        std::vector<CompactLine> lines;
    };
    using M = DisplayMode;
    using B = BothDirectionsStyle;
    using S = SingleDirectionArrowStyle;
    // Download is 1.5 KB/s and upload 2.45 MB/s, so 2.5M identifies the upload speed in the rows
    // with one line.
    const Case cases[] = {
        {"separate",
         M::bothDirections,
         B::separateSpeeds,
         S::withArrow,
         {{"1.5K", download}, {"2.5M", upload}}},
        {"labels",
         M::bothDirections,
         B::withoutArrows,
         S::withArrow,
         {{"1.5K", download}, {"2.5M", upload}}},
        {"combined", M::bothDirections, B::combinedArrows, S::withArrow, {{"2.5M", text}}},
        {"manual upload",
         M::singleDirectionManual,
         B::separateSpeeds,
         S::withArrow,
         {{"2.5M", upload}}},
        {"without arrow",
         M::singleDirectionManual,
         B::separateSpeeds,
         S::withoutArrows,
         {{"2.5M", text}}},
    };
    for (const auto& c : cases) {
        // Both direction fields are upload, so the single-speed rows do not depend on which of
        // them a mode consults.
        const MenuBarContent content{c.mode,
                                     c.both,
                                     c.single,
                                     "1.5 KB/s",
                                     "2.45 MB/s",
                                     NetworkDirection::upload,
                                     NetworkDirection::upload,
                                     true};
        // The lines are taken from what the real renderer produces, so a change in its arrows or
        // labels can fail this test too.
        EXPECT_EQ(CompactTitle::lines(MenuBarRenderer::render(content)), c.lines) << c.name;
    }
}

} // namespace
