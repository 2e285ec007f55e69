// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/Hashing.h"
#include "measurement/NetworkDirection.h"
#include "measurement/SpeedMeasurement.h"
#include "network/NetworkPathState.h"
#include "preferences/AppPreferences.h"

#include <optional>
#include <string>
#include <string_view>

namespace nimbrel {

// Everything the status item shows, as one comparable value: redraw only when it changes.
struct MenuBarContent {
    DisplayMode displayMode = DisplayMode::bothDirections;
    BothDirectionsStyle bothDirectionsStyle = BothDirectionsStyle::combinedArrows;
    SingleDirectionArrowStyle singleDirectionArrowStyle = SingleDirectionArrowStyle::withArrow;
    std::optional<std::string> downloadSpeedText;
    std::optional<std::string> uploadSpeedText;
    NetworkDirection dominantDirection = NetworkDirection::download;
    NetworkDirection manualDirection = NetworkDirection::download;
    bool isConnected = true;

    friend bool operator==(const MenuBarContent&, const MenuBarContent&) = default;
};

struct MenuBarContentBuilder {
    MenuBarContentBuilder() = delete;

    static constexpr std::string_view zeroSpeedString = "0 KB/s";

    // Speeds are shown only while the path is satisfied and a measurement exists; otherwise
    // both read "0 KB/s".
    static MenuBarContent build(const AppPreferences& preferences,
                                const NetworkPathState& pathState,
                                const std::optional<SpeedMeasurement>& latestMeasurement,
                                NetworkDirection dominantDirection);
};

} // namespace nimbrel

template <>
struct std::hash<nimbrel::MenuBarContent> {
    std::size_t operator()(const nimbrel::MenuBarContent& c) const noexcept
    {
        return nimbrel::hashFields(
            c.displayMode, c.bothDirectionsStyle, c.singleDirectionArrowStyle, c.downloadSpeedText,
            c.uploadSpeedText, c.dominantDirection, c.manualDirection, c.isConnected);
    }
};
