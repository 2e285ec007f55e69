// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "MenuBarContent.h"

#include "formatting/ByteFormatter.h"
#include "formatting/SpeedFormatter.h"

namespace nimbrel {

// Reduces the path to one question, whether it is satisfied, and leaves the rest to the overload
// below.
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
    // Both conditions are needed: a measurement left from before a disconnect must not be shown as
    // current.
    if (isConnected && latestMeasurement) {
        download = formatter.format(latestMeasurement->download());
        upload = formatter.format(latestMeasurement->upload());
    } else {
        // The zero text comes from the formatter picked by the preferences, so it follows the
        // chosen unit.
        download = formatter.byteFormatter().zeroString();
        upload = download;
    }
    // Filled by position, so the order must follow the fields of MenuBarContent. The two speed
    // texts share a type, as do the two directions, and a swap would still compile.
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

// Replaces both texts, even one that was absent; everything else is copied unchanged.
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
    const std::string widest = ByteFormatter::shared(speedUnit).widestString();
    const bool widestHasPoint = widest.find('.') != std::string::npos;
    const auto pad = [&](std::optional<std::string>& text) {
        // The speed texts are ASCII: their length in bytes is their length in characters.
        if (!text || text->size() >= widest.size()) {
            return;
        }
        // Counted once, in characters, before any space is added. Against "888.88 MB/s" (11),
        // "2.45 MB/s" (9) lacks two and gets two figure spaces; "566 KB/s" (8) lacks three and
        // gets one punctuation space and two figure spaces.
        std::size_t missing = widest.size() - text->size();
        std::string padded;
        // A decimal point the speed lacks ("566 KB/s") takes a punctuation space, which is as
        // wide as the point; a figure space in its place made the text wider by the difference.
        if (widestHasPoint && text->find('.') == std::string::npos) {
            padded += "\u2008";
            // Cannot wrap, as the early return leaves at least one character missing.
            --missing;
        }
        for (; missing > 0; --missing) {
            padded += "\u2007";
        }
        // The spaces go in front, so the unit stays at the right edge while the digits change.
        text = padded + *text;
    };
    // Works on a copy, so the original keeps its plain texts.
    MenuBarContent padded = *this;
    pad(padded.downloadSpeedText);
    pad(padded.uploadSpeedText);
    return padded;
}

} // namespace nimbrel
