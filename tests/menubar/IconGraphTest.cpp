// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "menubar/IconGraph.h"

#include "support/ScriptedPanelState.h"

#include <gtest/gtest.h>

using namespace nimbrel;
using nimbrel::testing::ScriptedPanelState;

namespace {

// Checks how measured speeds become the small graph's whole-number heights. The first test passes
// slots and directions in directly, to pin down the scale. The second publishes twenty seconds
// through a scripted state and lets the graph choose its directions from the preferences and its
// slots from the history.
constexpr std::uint64_t second = 1'000'000'000ULL;

std::optional<SpeedSample> sample(double download, double upload)
{
    return SpeedSample{0, download, upload, {}};
}

} // namespace

// Each second's height in sixty-fourths of the largest speed either way; a gap stays a gap and
// any traffic at all shows.
TEST(IconGraph, HeightsShareOneScaleAndKeepTheGaps)
{
    // The largest speed either way is the upload of 2000, which becomes 64. So 1000 gives 32, 500
    // gives 16 and 250 gives 8. A speed of 1 would round to 0 but is raised to 1, while a true 0
    // stays 0.
    const std::vector<std::optional<SpeedSample>> slots{sample(1000, 500), std::nullopt,
                                                        sample(250, 2000), sample(1, 0)};
    const IconGraph both =
        IconGraph::of(slots, {NetworkDirection::download, NetworkDirection::upload});
    ASSERT_EQ(both.series.size(), 2u);
    EXPECT_EQ(both.series[0].direction, NetworkDirection::download);
    EXPECT_EQ(both.series[0].heights, (std::vector<std::optional<int>>{32, std::nullopt, 8, 1}));
    EXPECT_EQ(both.series[1].heights, (std::vector<std::optional<int>>{16, std::nullopt, 64, 0}));

    // With no traffic the largest speed is 0, and the heights must come out as 0 with nothing to
    // divide by.
    const IconGraph quiet = IconGraph::of({sample(0, 0), sample(0, 0)}, {NetworkDirection::upload});
    EXPECT_EQ(quiet.series[0].heights, (std::vector<std::optional<int>>{0, 0}));
}

// The directions are those the title shows; nothing while no speed is measured.
TEST(IconGraph, FollowsTheTitlesDirectionsAndTheLatestSeconds)
{
    ScriptedPanelState published;
    for (std::uint64_t s = 1; s <= 20; ++s) {
        // The newest download, 4000, sets the scale, so 1000 reads as 16 and the upload of 3000 as
        // 48.
        published.publish(ScriptedPanelState::measuring(s == 20 ? 4000 : 1000, 3000, s));
    }
    const SpeedHistory& history = published.speedHistory();
    PanelState state = published.panelState();

    const IconGraph both = IconGraph::of(state, history);
    ASSERT_EQ(both.series.size(), 2u);
    EXPECT_EQ(both.series[0].heights.size(), IconGraph::seconds);
    EXPECT_EQ(both.series[0].heights.back(), 64) << "the newest second ends the graph";
    EXPECT_EQ(both.series[0].heights.front(), 16);
    EXPECT_EQ(both.series[1].heights.front(), 48);

    // The manual and dominant directions differ in each case, so reading the wrong one for the
    // mode gives the wrong series.
    const struct {
        DisplayMode mode;
        NetworkDirection manual;
        NetworkDirection dominant;
        NetworkDirection shown;
    } cases[] = {
        {DisplayMode::singleDirectionManual, NetworkDirection::upload, NetworkDirection::download,
         NetworkDirection::upload},
        {DisplayMode::singleDirectionAutomatic, NetworkDirection::download,
         NetworkDirection::upload, NetworkDirection::upload},
        {DisplayMode::singleDirectionAutomatic, NetworkDirection::upload,
         NetworkDirection::download, NetworkDirection::download},
    };
    for (const auto& each : cases) {
        state.preferences.displayMode = each.mode;
        state.preferences.manualDirection = each.manual;
        state.dominantDirection = each.dominant;
        const IconGraph one = IconGraph::of(state, history);
        ASSERT_EQ(one.series.size(), 1u);
        EXPECT_EQ(one.series[0].direction, each.shown);
    }

    // The history still holds its samples; the path state alone must empty the graph.
    state.pathState = NetworkPathState::unsatisfied();
    EXPECT_TRUE(IconGraph::of(state, history).empty());
}
