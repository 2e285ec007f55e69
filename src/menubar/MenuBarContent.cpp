// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "MenuBarContent.h"

#include "formatting/SpeedFormatter.h"

namespace nimbrel {

MenuBarContent
MenuBarContentBuilder::build(const AppPreferences& preferences, const NetworkPathState& pathState,
                             const std::optional<SpeedMeasurement>& latestMeasurement,
                             NetworkDirection dominantDirection)
{
    const bool isConnected = pathState.status() == NetworkPathState::ConnectivityStatus::satisfied;
    std::string download(zeroSpeedString);
    std::string upload(zeroSpeedString);
    if (isConnected && latestMeasurement) {
        download = SpeedFormatter::shared().format(latestMeasurement->download());
        upload = SpeedFormatter::shared().format(latestMeasurement->upload());
    }
    return MenuBarContent{preferences.displayMode,
                          preferences.bothDirectionsStyle,
                          preferences.singleDirectionArrowStyle,
                          std::move(download),
                          std::move(upload),
                          dominantDirection,
                          preferences.manualDirection,
                          isConnected};
}

} // namespace nimbrel
