#pragma once

#include "BothDirectionsStyle.h"
#include "DisplayMode.h"
#include "SingleDirectionArrowStyle.h"
#include "base/Hashing.h"
#include "base/KeyedCoding.h"
#include "measurement/NetworkDirection.h"

namespace nimbrel {

// The user's presentation choices. Every combination is valid: `manualDirection` keeps its value
// while another mode is shown, so switching back restores it.
struct AppPreferences {
    DisplayMode displayMode = DisplayMode::bothDirections;
    BothDirectionsStyle bothDirectionsStyle = BothDirectionsStyle::separateSpeeds;
    NetworkDirection manualDirection = NetworkDirection::download;
    SingleDirectionArrowStyle singleDirectionArrowStyle = SingleDirectionArrowStyle::withArrow;
    bool launchAtLogin = false;

    // What a fresh installation starts with and what every store falls back to.
    static AppPreferences defaults() { return {}; }

    friend bool operator==(const AppPreferences&, const AppPreferences&) = default;
};

// One keyed container with the five field names as keys, in field order.
void to_json(Json& json, const AppPreferences& preferences);
// Strict: a missing key, a wrong type or an unknown raw text fails with a DecodingError at that
// key; no field falls back to its default.
void from_json(const Json& json, AppPreferences& preferences);

} // namespace nimbrel

template <>
struct std::hash<nimbrel::AppPreferences> {
    std::size_t operator()(const nimbrel::AppPreferences& p) const noexcept
    {
        return nimbrel::hashFields(p.displayMode, p.bothDirectionsStyle, p.manualDirection,
                                   p.singleDirectionArrowStyle, p.launchAtLogin);
    }
};
