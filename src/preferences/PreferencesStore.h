// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PreferencesStoring.h"
#include "UserDefaults.h"

#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

namespace nimbrel {

// A save that could not be written; what() says why.
struct PreferencesSaveError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Keeps each preference as its own value in the user defaults. Reads repair bad stored values;
// every read and write goes straight to the defaults, so several stores over the same defaults
// always agree. Safe to call from any thread.
class PreferencesStore : public PreferencesStoring {
public:
    // The primary keys under which the preferences are stored.
    using Keys = PreferenceKeys;

    explicit PreferencesStore(std::shared_ptr<UserDefaults> userDefaults = UserDefaults::standard(),
                              Keys keys = Keys::defaults());

    const Keys& keys() const { return m_keys; }
    const std::shared_ptr<UserDefaults>& userDefaults() const { return m_userDefaults; }

    // Synchronous forms, for callers that hold a PreferencesStore itself. A load is one single-key
    // read per preference; a save is one single-key write per preference, and the file changes
    // at most once.
    AppPreferences loadPreferencesNow();
    // Why the file could not be written, if it could not; the preferences stay in memory.
    std::optional<std::string> savePreferencesNow(const AppPreferences& preferences);
    void resetToDefaults();

    QCoro::Task<AppPreferences> loadPreferences() override;
    // Throws PreferencesSaveError when the file could not be written.
    QCoro::Task<> savePreferences(AppPreferences preferences) override;
    // Always saves at once.
    std::optional<ImmediateSave> savePreferencesAtOnce(const AppPreferences& preferences) override
    {
        return ImmediateSave{savePreferencesNow(preferences)};
    }

    // One reading and one writing operation per preference: getDisplayMode(), setDisplayMode()
    // and so on.
#define NIMBREL_PREFERENCE_ACCESSORS(Type, field, Field, initial)                                  \
    Type get##Field();                                                                             \
    void set##Field(Type value);
    NIMBREL_PREFERENCES(NIMBREL_PREFERENCE_ACCESSORS)
#undef NIMBREL_PREFERENCE_ACCESSORS

private:
    // The accessors, the load and the save for any preference of the table.
    template <typename T>
    T read(const Preference<T>& preference);
    template <typename T>
    void write(const Preference<T>& preference, T value);

    std::shared_ptr<UserDefaults> m_userDefaults;
    const Keys m_keys;
    std::mutex m_mutex;
};

} // namespace nimbrel
