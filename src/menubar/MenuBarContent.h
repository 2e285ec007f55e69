// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/Hashing.h"
#include "measurement/DataUnit.h"
#include "measurement/NetworkDirection.h"
#include "measurement/SpeedMeasurement.h"
#include "network/NetworkPathState.h"
#include "panelstate/PanelState.h"
#include "preferences/AppPreferences.h"

#include <optional>
#include <string>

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
    DataUnit speedUnit = DataUnit::bytes;

    // The same title with each speed at its widest ("888.88 MB/s"): what it may grow to.
    MenuBarContent widest() const;
    // The same title with each speed led by figure spaces (U+2007, as wide as a digit) up to the
    // widest speed's length, and a punctuation space (U+2008) for a decimal point it lacks, so
    // that its width holds as the digits change.
    MenuBarContent padded() const;

    friend bool operator==(const MenuBarContent&, const MenuBarContent&) = default;
};

struct MenuBarContentBuilder {
    MenuBarContentBuilder() = delete;

    // Speeds are shown only while the path is satisfied and a measurement exists; otherwise
    // both read "0 KB/s" (or "0 Kb/s" in bits).
    static MenuBarContent build(const AppPreferences& preferences,
                                const NetworkPathState& pathState,
                                const std::optional<SpeedMeasurement>& latestMeasurement,
                                NetworkDirection dominantDirection);
    // The same, with speeds shown only while `isConnected`.
    static MenuBarContent build(const AppPreferences& preferences, bool isConnected,
                                const std::optional<SpeedMeasurement>& latestMeasurement,
                                NetworkDirection dominantDirection);
    // What the published state shows: speeds while it is measuring.
    static MenuBarContent build(const PanelState& state)
    {
        return build(state.preferences, state.isMeasuring(), state.latestMeasurement,
                     state.dominantDirection);
    }
};

} // namespace nimbrel

template <>
struct std::hash<nimbrel::MenuBarContent> {
    std::size_t operator()(const nimbrel::MenuBarContent& c) const noexcept
    {
        return nimbrel::hashFields(
            c.displayMode, c.bothDirectionsStyle, c.singleDirectionArrowStyle, c.downloadSpeedText,
            c.uploadSpeedText, c.dominantDirection, c.manualDirection, c.isConnected, c.speedUnit);
    }
};
