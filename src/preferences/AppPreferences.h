// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BothDirectionsStyle.h"
#include "BoundedCount.h"
#include "DisplayMode.h"
#include "PanelPresentation.h"
#include "SingleDirectionArrowStyle.h"
#include "base/Hashing.h"
#include "base/KeyedCoding.h"
#include "measurement/DataUnit.h"
#include "measurement/NetworkDirection.h"

#include <string>
#include <string_view>

// Every preference, declared once, in order: X(type, field, Field, default). The field's name is
// its key in the user defaults and in JSON, "nimbrel." and the name its read-only fallback key;
// the record, its coding, hashing and comparison, the store's keys and per-field accessors all
// follow from this list. The type decides the valid values and how the store repairs a bad
// stored value (an enumeration: its raw texts; a flag: a boolean, or a number read as one; a
// count: a whole number within its bounds).
// Adding a preference means one line here, the control that edits it and the code that uses it.
#define NIMBREL_PREFERENCES(X)                                                                     \
    X(DisplayMode, displayMode, DisplayMode, DisplayMode::bothDirections)                          \
    X(BothDirectionsStyle, bothDirectionsStyle, BothDirectionsStyle,                               \
      BothDirectionsStyle::separateSpeeds)                                                         \
    X(NetworkDirection, manualDirection, ManualDirection, NetworkDirection::download)              \
    X(SingleDirectionArrowStyle, singleDirectionArrowStyle, SingleDirectionArrowStyle,             \
      SingleDirectionArrowStyle::withArrow)                                                        \
    X(bool, launchAtLogin, LaunchAtLogin, false)                                                   \
    X(DataUnit, speedUnit, SpeedUnit, DataUnit::bytes)                                             \
    X(std::string, measuredInterface, MeasuredInterface, std::string())                            \
    X(PanelPresentation, panelPresentation, PanelPresentation, PanelPresentation::automatic)       \
    X(bool, steadyPanelWidth, SteadyPanelWidth, true)                                              \
    X(bool, allowanceWarnings, AllowanceWarnings, false)                                           \
    X(AllowanceGigabytes, monthlyAllowance, MonthlyAllowance, AllowanceGigabytes::clamped(50))     \
    X(MonthStartDay, usageMonthStartDay, UsageMonthStartDay, MonthStartDay::clamped(1))            \
    X(bool, countOnlyMeteredConnections, CountOnlyMeteredConnections, false)                       \
    X(bool, speedGraphInIcon, SpeedGraphInIcon, false)

namespace nimbrel {

// The monthly allowance, in decimal gigabytes, that warnings are given against.
using AllowanceGigabytes = BoundedCount<1, 999'999>;
// The day of the month the usage's month begins on: days every month has.
using MonthStartDay = BoundedCount<1, 28>;

// The user's presentation choices. Every combination is valid: `manualDirection` keeps its value
// while another mode is shown, so switching back restores it.
struct AppPreferences {
#define NIMBREL_PREFERENCE_FIELD(Type, field, Field, initial) Type field = initial;
    NIMBREL_PREFERENCES(NIMBREL_PREFERENCE_FIELD)
#undef NIMBREL_PREFERENCE_FIELD

    // What a fresh installation starts with and what every store falls back to.
    static AppPreferences defaults()
    {
        return {};
    }

    friend bool operator==(const AppPreferences&, const AppPreferences&) = default;
};

// Where a store keeps each preference: by default under the field's own name.
struct PreferenceKeys {
#define NIMBREL_PREFERENCE_KEY(Type, field, Field, initial) std::string field = #field;
    NIMBREL_PREFERENCES(NIMBREL_PREFERENCE_KEY)
#undef NIMBREL_PREFERENCE_KEY

    static PreferenceKeys defaults()
    {
        return {};
    }

    friend bool operator==(const PreferenceKeys&, const PreferenceKeys&) = default;
};

// One preference of the table, for code that handles them all alike.
template <typename T>
struct Preference {
    using Value = T;
    std::string_view name;
    std::string_view fallbackKey;
    T AppPreferences::*field;
    std::string PreferenceKeys::*key;
};

// The Preference<T> of one line of the table.
// clang-format off
#define NIMBREL_PREFERENCE(Type, field)                                                            \
    (::nimbrel::Preference<Type>{#field, "nimbrel." #field, &::nimbrel::AppPreferences::field,    \
                                 &::nimbrel::PreferenceKeys::field})
// clang-format on

// Calls `visit` with each preference's Preference<T>, in the table's order.
template <typename Visitor>
constexpr void forEachPreference(Visitor&& visit)
{
#define NIMBREL_VISIT_PREFERENCE(Type, field, Field, initial)                                      \
    visit(NIMBREL_PREFERENCE(Type, field));
    NIMBREL_PREFERENCES(NIMBREL_VISIT_PREFERENCE)
#undef NIMBREL_VISIT_PREFERENCE
}

// The one text preference, `measuredInterface`: empty for the automatic choice, or a name the
// kernel would take for a link.
bool isValidMeasuredInterface(std::string_view name);

// A count encodes as its number; decoding one outside the bounds is an error.
template <int Minimum, int Maximum>
void to_json(Json& json, BoundedCount<Minimum, Maximum> count)
{
    json = count.value();
}

// One keyed container with the field names as keys, in field order.
void to_json(Json& json, const AppPreferences& preferences);
// Strict: a missing key, a wrong type or an unknown raw text fails with a DecodingError at that
// key; no field falls back to its default.
void from_json(const Json& json, AppPreferences& preferences);

} // namespace nimbrel

template <>
struct std::hash<nimbrel::AppPreferences> {
    std::size_t operator()(const nimbrel::AppPreferences& preferences) const noexcept
    {
        std::size_t seed = 0;
        nimbrel::forEachPreference([&](const auto& preference) {
            nimbrel::hashCombine(seed, preferences.*preference.field);
        });
        return seed;
    }
};
