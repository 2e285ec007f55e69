// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "measurement/NetworkDirection.h"
#include "measurement/SpeedMeasurement.h"
#include "network/NetworkPathState.h"
#include "preferences/AppPreferences.h"
#include "usage/UsageSummary.h"

#include <optional>
#include <string>

namespace nimbrel {

// Everything the panel, the status line and the settings window show, as one value published
// by its single owner. What the status item makes of it is the menu bar's (MenuBarContent).
struct PanelState {
    AppPreferences preferences;
    NetworkPathState pathState = NetworkPathState::unsatisfied();
    std::optional<SpeedMeasurement> latestMeasurement;
    NetworkDirection dominantDirection = NetworkDirection::download;
    // The interface being measured: absent without a path or before the first snapshot.
    std::optional<std::string> measuredInterface;
    // The interface the user named, measured whatever the path says; absent for the path's own.
    std::optional<std::string> requestedInterface;
    // Why the latest save of the preferences failed (they apply until the program quits); absent
    // once a save succeeds.
    std::optional<std::string> preferencesSaveError;
    // Today's and this month's usage; absent while none is recorded or readable.
    std::optional<UsageSummary> usage;

    // Speeds are shown while the path is satisfied, or while the named interface is measured.
    bool isMeasuring() const
    {
        return requestedInterface ? measuredInterface.has_value() : pathState.isConnected();
    }

    friend bool operator==(const PanelState&, const PanelState&) = default;
};

} // namespace nimbrel
