// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "measurement/NetworkDirection.h"
#include "measurement/SpeedHistory.h"

#include <optional>
#include <string>
#include <vector>

namespace nimbrel {

// A few seconds of speed as a line of block characters, for bars and terminals: "▁▂▃▅█▇▃▁".
struct Sparkline {
    Sparkline() = delete;

    // The seconds a sparkline shows.
    static constexpr std::size_t seconds = 8;

    // One block a value, its height scaled to the largest value of the line: "▁" for nothing
    // (and for every value when all are nothing), "█" for the largest. A second without a value
    // (a gap) is a space.
    static std::string render(const std::vector<std::optional<double>>& values);
    // The direction's speeds of the history's slots.
    static std::string render(const std::vector<std::optional<SpeedSample>>& slots,
                              NetworkDirection direction);
};

} // namespace nimbrel
