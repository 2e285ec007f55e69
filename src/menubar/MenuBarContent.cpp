// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "MenuBarContent.h"

#include "formatting/ByteFormatter.h"
#include "formatting/SpeedFormatter.h"

namespace nimbrel {

MenuBarContent
MenuBarContentBuilder::build(const AppPreferences& preferences, const NetworkPathState& pathState,
                             const std::optional<SpeedMeasurement>& latestMeasurement,
                             NetworkDirection dominantDirection)
{
    return build(preferences, pathState.status() == NetworkPathState::ConnectivityStatus::satisfied,
                 latestMeasurement, dominantDirection);
}

MenuBarContent
MenuBarContentBuilder::build(const AppPreferences& preferences, bool isConnected,
                             const std::optional<SpeedMeasurement>& latestMeasurement,
                             NetworkDirection dominantDirection)
{
    const SpeedFormatter& formatter = SpeedFormatter::shared(preferences.speedUnit);
    std::string download;
    std::string upload;
    if (isConnected && latestMeasurement) {
        download = formatter.format(latestMeasurement->download());
        upload = formatter.format(latestMeasurement->upload());
    } else {
        download = formatter.byteFormatter().zeroString();
        upload = download;
    }
    return MenuBarContent{preferences.displayMode,
                          preferences.bothDirectionsStyle,
                          preferences.singleDirectionArrowStyle,
                          std::move(download),
                          std::move(upload),
                          dominantDirection,
                          preferences.manualDirection,
                          isConnected,
                          preferences.speedUnit};
}

MenuBarContent MenuBarContent::widest() const
{
    MenuBarContent widest = *this;
    const std::string text = ByteFormatter::shared(speedUnit).widestString();
    widest.downloadSpeedText = text;
    widest.uploadSpeedText = text;
    return widest;
}

MenuBarContent MenuBarContent::padded() const
{
    const std::size_t width = ByteFormatter::shared(speedUnit).widestString().size();
    const auto pad = [width](std::optional<std::string>& text) {
        // The speed texts are ASCII: their length in bytes is their length in characters.
        if (text && text->size() < width) {
            std::string padded;
            for (std::size_t i = text->size(); i < width; ++i) {
                padded += "\u2007";
            }
            text = padded + *text;
        }
    };
    MenuBarContent padded = *this;
    pad(padded.downloadSpeedText);
    pad(padded.uploadSpeedText);
    return padded;
}

} // namespace nimbrel
