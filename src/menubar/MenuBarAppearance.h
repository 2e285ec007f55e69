// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string_view>

namespace nimbrel {

// A colour in sRGB, 8 bits per channel.
struct RgbColor {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
    double alpha = 1.0;
    friend bool operator==(const RgbColor&, const RgbColor&) = default;
};

// A font the desktop resolves: its system font at a size and weight, optionally with digits of
// equal width so the title does not jitter as the numbers change.
struct FontDescription {
    enum class Weight { regular, medium, semibold };
    double pointSize;
    Weight weight;
    bool monospacedDigits = false;
    friend bool operator==(const FontDescription&, const FontDescription&) = default;
};

// The colour of a run: a fixed colour, or the desktop's text colour for the panel, looked up
// each time the title is painted so it follows light and dark themes.
struct RunColor {
    enum class Kind { fixed, headerText };
    Kind kind;
    RgbColor rgb{0, 0, 0};
    friend bool operator==(const RunColor&, const RunColor&) = default;
};

// The symbols, labels, colours and fonts of the status-item title.
struct MenuBarAppearance {
    MenuBarAppearance() = delete;

    static constexpr std::string_view downloadSymbol = "\u2193"; // ↓
    static constexpr std::string_view uploadSymbol = "\u2191";   // ↑
    static constexpr std::string_view downloadLabel = "DL";
    static constexpr std::string_view uploadLabel = "UL";
    static constexpr std::string_view separateSpeedsSpacer = "    ";

    static constexpr RgbColor downloadColor{48, 184, 107}; // #30B86B
    static constexpr RgbColor uploadColor{57, 136, 232};   // #3988E8

    static constexpr FontDescription arrowFont{11.5, FontDescription::Weight::semibold};
    static constexpr FontDescription labelFont{11.0, FontDescription::Weight::semibold};
    static constexpr FontDescription speedFont{11.5, FontDescription::Weight::medium, true};

    static constexpr RunColor textColor{RunColor::Kind::headerText};
};

} // namespace nimbrel
