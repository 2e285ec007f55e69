// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "measurement/NetworkDirection.h"
#include "measurement/SpeedHistory.h"
#include "panelstate/PanelState.h"

#include <optional>
#include <vector>

namespace nimbrel {

// The last seconds of speed, drawn faintly behind the digits of a painted icon: for each
// direction the title shows, each second's height as a fraction of the largest speed of the
// span, either way, or nothing for a second without a measurement. Heights are kept in
// sixty-fourths, the finest an icon's 64 pixels tell apart, so that a new second the icon cannot
// show draws nothing again.
struct IconGraph {
    static constexpr std::size_t seconds = 16;
    static constexpr int steps = 64;

    struct Series {
        NetworkDirection direction = NetworkDirection::download;
        // Oldest first, 0 to `steps`.
        std::vector<std::optional<int>> heights;

        friend bool operator==(const Series&, const Series&) = default;
    };
    std::vector<Series> series;

    bool empty() const { return series.empty(); }

    // The directions the title shows: both, the chosen one, or the dominant one. Nothing while
    // no speed is measured.
    static IconGraph of(const PanelState& state, const SpeedHistory& history);
    // The slots, oldest first, for `directions`.
    static IconGraph of(const std::vector<std::optional<SpeedSample>>& slots,
                        const std::vector<NetworkDirection>& directions);

    friend bool operator==(const IconGraph&, const IconGraph&) = default;
};

} // namespace nimbrel
