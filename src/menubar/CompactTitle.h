// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MenuBarRenderer.h"

#include <string>
#include <string_view>
#include <vector>

namespace nimbrel {

// The title shortened for a square icon (an XEmbed tray's slot): one line per speed shown, at
// most four characters each ("3.1M", "120K"), in its direction's colour.
struct CompactLine {
    std::string text;
    RunColor color;
    friend bool operator==(const CompactLine&, const CompactLine&) = default;
};

struct CompactTitle {
    CompactTitle() = delete;

    static constexpr std::size_t maximumLength = 4;

    // "2.45 MB/s" → "2.5M", "120 KB/s" → "120K", "999.6 KB/s" → "1M", "0 KB/s" → "0K".
    static std::string compactSpeed(std::string_view speedText);
    // A line for each speed in the title. Its colour is that of the one marker before it (its
    // arrow or label); with none, or both arrows before one speed, it is the text colour.
    static std::vector<CompactLine> lines(const std::vector<TitleRun>& runs);
};

} // namespace nimbrel
