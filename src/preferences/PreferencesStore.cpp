// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "PreferencesStore.h"

namespace nimbrel {

PreferencesStore::PreferencesStore(std::shared_ptr<UserDefaults> userDefaults, Keys keys)
    : m_userDefaults(std::move(userDefaults)), m_keys(std::move(keys))
{}

namespace {

// How a preference of type T is kept in the user defaults: which stored values are valid, how the
// older fallback key is read, and what is written.
template <typename T>
struct StoredForm;

template <RawValueEnum E>
struct StoredForm<E> {
    static Json encode(E value) { return std::string(rawValue(value)); }
    // A text that names a case; anything else is repaired.
    static std::optional<E> decode(const Json& stored)
    {
        return stored.is_string() ? fromRawValue<E>(stored.get_ref<const std::string&>())
                                  : std::nullopt;
    }
    static std::optional<E> decodeFallback(const UserDefaults& defaults, std::string_view key)
    {
        const auto text = defaults.string(key);
        return text ? fromRawValue<E>(*text) : std::nullopt;
    }
};

template <>
struct StoredForm<bool> {
    static Json encode(bool value) { return value; }
    // A boolean, or a number read as one; anything else is repaired.
    static std::optional<bool> decode(const Json& stored)
    {
        if (stored.is_boolean()) {
            return stored.get<bool>();
        }
        if (stored.is_number()) {
            return stored.get<double>() != 0.0;
        }
        return std::nullopt;
    }
    static std::optional<bool> decodeFallback(const UserDefaults& defaults, std::string_view key)
    {
        return defaults.object(key) ? std::optional(defaults.boolean(key)) : std::nullopt;
    }
};

// A whole number within the count's bounds; anything else (a fraction, a text, a number out of
// range) is repaired.
template <int Minimum, int Maximum>
struct StoredForm<BoundedCount<Minimum, Maximum>> {
    using Count = BoundedCount<Minimum, Maximum>;
    static Json encode(Count value) { return value.value(); }
    static std::optional<Count> decode(const Json& stored)
    {
        return stored.is_number_integer() ? Count::checked(stored.get<long long>()) : std::nullopt;
    }
    static std::optional<Count> decodeFallback(const UserDefaults&, std::string_view)
    {
        return std::nullopt; // newer than the prefixed keys
    }
};

// The one text preference is an interface's name, or empty for the automatic choice.
template <>
struct StoredForm<std::string> {
    static Json encode(const std::string& value) { return value; }
    static std::optional<std::string> decode(const Json& stored)
    {
        if (!stored.is_string()) {
            return std::nullopt;
        }
        const auto& name = stored.get_ref<const std::string&>();
        return isValidMeasuredInterface(name) ? std::optional(name) : std::nullopt;
    }
    static std::optional<std::string> decodeFallback(const UserDefaults&, std::string_view)
    {
        return std::nullopt; // newer than the prefixed keys
    }
};

} // namespace

template <typename T>
T PreferencesStore::read(const Preference<T>& preference)
{
    const T defaultValue = AppPreferences::defaults().*preference.field;
    const std::string& primaryKey = m_keys.*preference.key;
    std::lock_guard lock(m_mutex);
    if (const auto stored = m_userDefaults->object(primaryKey)) {
        if (const auto value = StoredForm<T>::decode(*stored)) {
            return *value;
        }
        // Repair: whatever is there is not a value we know, so store the default in its place.
        m_userDefaults->set(primaryKey, StoredForm<T>::encode(defaultValue));
        return defaultValue;
    }
    // Older settings under the prefixed keys are honoured, never changed.
    return StoredForm<T>::decodeFallback(*m_userDefaults, preference.fallbackKey)
        .value_or(defaultValue);
}

template <typename T>
void PreferencesStore::write(const Preference<T>& preference, T value)
{
    std::lock_guard lock(m_mutex);
    m_userDefaults->set(m_keys.*preference.key, StoredForm<T>::encode(value));
}

#define NIMBREL_PREFERENCE_ACCESSORS(Type, field, Field, initial)                                  \
    Type PreferencesStore::get##Field()                                                            \
    {                                                                                              \
        return read(NIMBREL_PREFERENCE(Type, field));                                              \
    }                                                                                              \
    void PreferencesStore::set##Field(Type value)                                                  \
    {                                                                                              \
        write(NIMBREL_PREFERENCE(Type, field), value);                                             \
    }
NIMBREL_PREFERENCES(NIMBREL_PREFERENCE_ACCESSORS)
#undef NIMBREL_PREFERENCE_ACCESSORS

AppPreferences PreferencesStore::loadPreferencesNow()
{
    AppPreferences preferences;
    forEachPreference(
        [&](const auto& preference) { preferences.*preference.field = read(preference); });
    return preferences;
}

std::optional<std::string> PreferencesStore::savePreferencesNow(const AppPreferences& preferences)
{
    {
        // Each field is its own locked step, but the file changes once: a crash leaves the old
        // record or the new one, never a mixture.
        const auto batch = m_userDefaults->batch();
        forEachPreference(
            [&](const auto& preference) { write(preference, preferences.*preference.field); });
    }
    return m_userDefaults->lastWriteError();
}

void PreferencesStore::resetToDefaults()
{
    (void)savePreferencesNow(AppPreferences::defaults());
}

QCoro::Task<AppPreferences> PreferencesStore::loadPreferences()
{
    co_return loadPreferencesNow();
}

QCoro::Task<> PreferencesStore::savePreferences(AppPreferences preferences)
{
    if (auto error = savePreferencesNow(preferences)) {
        throw PreferencesSaveError(*error);
    }
    co_return;
}

} // namespace nimbrel
