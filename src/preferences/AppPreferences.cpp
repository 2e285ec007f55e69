// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppPreferences.h"

#include "measurement/NetworkInterface.h"

namespace nimbrel {

namespace {

// Lets decodeField pick out counts of whatever bounds at compile time; the specialization below
// matches every BoundedCount.
template <typename T>
struct IsBoundedCount : std::false_type {};
template <int Minimum, int Maximum>
struct IsBoundedCount<BoundedCount<Minimum, Maximum>> : std::true_type {};

// The branch is chosen at compile time, since each one uses operations that the other types lack,
// such as T::checked. A type that is not a flag, text or count is decoded as an enumeration.
template <typename T>
T decodeField(const Json& value, std::string_view key)
{
    if constexpr (std::is_same_v<T, bool>) {
        return keyed::decodeBool(value, key);
    } else if constexpr (std::is_same_v<T, std::string>) {
        std::string name = keyed::decodeString(value, key);
        if (!isValidMeasuredInterface(name)) {
            throw DecodingError(DecodingError::Kind::dataCorrupted, std::string(key),
                                "\"" + name + "\" is not an interface name");
        }
        return name;
    } else if constexpr (IsBoundedCount<T>::value) {
        // A number written with a fraction, even 5.0, is refused here rather than rounded.
        if (!value.is_number_integer()) {
            throw DecodingError(DecodingError::Kind::typeMismatch, std::string(key),
                                "Expected a whole number");
        }
        // checked, not clamped: a usageMonthStartDay of 31 gives nothing and fails with "31 is not
        // between 1 and 28".
        const auto count = T::checked(value.get<long long>());
        if (!count) {
            throw DecodingError(DecodingError::Kind::dataCorrupted, std::string(key),
                                std::to_string(value.get<long long>()) + " is not between " +
                                    std::to_string(T::minimum) + " and " +
                                    std::to_string(T::maximum));
        }
        return *count;
    } else {
        return keyed::decodeEnum<T>(value, key);
    }
}

} // namespace

// Shared with PreferencesStore, so JSON and stored values accept the same names.
bool isValidMeasuredInterface(std::string_view name)
{
    return name.empty() || NetworkInterface::isValidName(name);
}

void to_json(Json& json, const AppPreferences& preferences)
{
    // Starting from an empty object drops whatever the caller's value held before.
    json = Json::object();
    forEachPreference([&](const auto& preference) {
        json[std::string(preference.name)] = preferences.*preference.field;
    });
}

void from_json(const Json& json, AppPreferences& preferences)
{
    // Decoded into a copy, so that a failure leaves no partial record behind.
    AppPreferences decoded;
    // Fields are decoded in the table's order, so with several bad keys the error names the first.
    forEachPreference([&](const auto& preference) {
        using Value = typename std::decay_t<decltype(preference)>::Value;
        decoded.*preference.field =
            decodeField<Value>(keyed::require(json, preference.name), preference.name);
    });
    preferences = decoded;
}

} // namespace nimbrel
