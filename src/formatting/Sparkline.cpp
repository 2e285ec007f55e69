// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Sparkline.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

namespace nimbrel {

namespace {

// Draws speeds as a line of blocks in two passes: the first finds the largest value, the second
// turns each value's share of it into an index into this array, ordered lowest to highest.
constexpr std::array<std::string_view, 8> blocks{"▁", "▂", "▃", "▄", "▅", "▆", "▇", "█"};

} // namespace

std::string Sparkline::render(const std::vector<std::optional<double>>& values)
{
    double largest = 0;
    for (const auto& value : values) {
        // An infinite maximum would shrink every finite share to zero and flatten the line.
        if (value && std::isfinite(*value)) {
            largest = std::max(largest, *value);
        }
    }
    std::string line;
    for (const auto& value : values) {
        if (!value) {
            line += ' ';
            continue;
        }
        std::size_t level = 0;
        // Negative, infinite and NaN values keep the floor block; only a gap gives a space.
        if (largest > 0 && std::isfinite(*value) && *value > 0) {
            // Anything above nothing shows above the floor; the largest reaches the top.
            const double share = *value / largest;
            // With a largest of 100, 50 gives ceil(3.5) = 4, "▅", and 1 gives ceil(0.07) = 1, "▂".
            level = std::clamp<std::size_t>(
                static_cast<std::size_t>(std::ceil(share * (blocks.size() - 1))), 1,
                blocks.size() - 1);
        }
        line += blocks[level];
    }
    return line;
}

std::string Sparkline::render(const std::vector<std::optional<SpeedSample>>& slots,
                              NetworkDirection direction)
{
    std::vector<std::optional<double>> values;
    values.reserve(slots.size());
    for (const auto& slot : slots) {
        // An empty slot stays empty, not zero, so it still renders as a gap.
        values.push_back(slot ? std::optional(slot->bytesPerSecond(direction)) : std::nullopt);
    }
    return render(values);
}

} // namespace nimbrel
