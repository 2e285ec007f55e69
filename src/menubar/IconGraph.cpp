// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "IconGraph.h"

#include <algorithm>
#include <cmath>

namespace nimbrel {

// Turns recent speed history into bar heights for the icon, one series per direction shown. This
// overload picks the directions from the display mode and passes the latest slots to the other,
// which scales them. Without a running measurement or any history the graph has no series.
// Counting back from the newest sample instead of the current time puts that sample in the last
// slot.
IconGraph IconGraph::of(const PanelState& state, const SpeedHistory& history)
{
    if (!state.isMeasuring() || !state.latestMeasurement || history.empty()) {
        return {};
    }
    std::vector<NetworkDirection> directions;
    switch (state.preferences.displayMode) {
    case DisplayMode::bothDirections:
        directions = {NetworkDirection::download, NetworkDirection::upload};
        break;
    case DisplayMode::singleDirectionManual:
        directions = {state.preferences.manualDirection};
        break;
    case DisplayMode::singleDirectionAutomatic:
        directions = {state.dominantDirection};
        break;
    }
    // Counted back from the latest measurement, the history's newest.
    return of(history.lastSeconds(history.newest().bootTimeNanoseconds, seconds), directions);
}

IconGraph IconGraph::of(const std::vector<std::optional<SpeedSample>>& slots,
                        const std::vector<NetworkDirection>& directions)
{
    // One scale for both directions, so that their heights compare.
    double largest = 0;
    // Gaps are skipped, and the largest stays 0 when nothing was transferred.
    for (const auto& slot : slots) {
        for (const NetworkDirection direction : directions) {
            if (slot) {
                largest = std::max(largest, slot->bytesPerSecond(direction));
            }
        }
    }
    IconGraph graph;
    for (const NetworkDirection direction : directions) {
        Series series{direction, {}};
        for (const auto& slot : slots) {
            // A gap still takes a place, so the same index means the same second in every series,
            // and it stays distinct from a measured 0.
            if (!slot) {
                series.heights.push_back(std::nullopt);
                continue;
            }
            const double value = slot->bytesPerSecond(direction);
            // The fastest second gets the full number of steps, and half that speed about half of
            // them. Traffic too small to round up to one step is raised to 1, so that only a true
            // zero draws as 0. Testing largest first avoids dividing by zero.
            series.heights.push_back(
                largest > 0 && value > 0
                    ? std::clamp(static_cast<int>(std::lround(value / largest * steps)), 1, steps)
                    : 0);
        }
        graph.series.push_back(std::move(series));
    }
    return graph;
}

} // namespace nimbrel
