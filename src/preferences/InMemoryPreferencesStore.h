// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PreferencesStoring.h"

#include <mutex>

namespace nimbrel {

// Preferences that live only as long as the object: for tests and previews.
class InMemoryPreferencesStore : public PreferencesStoring {
public:
    explicit InMemoryPreferencesStore(
        AppPreferences initialPreferences = AppPreferences::defaults())
        : m_preferences(initialPreferences)
    {}

    QCoro::Task<AppPreferences> loadPreferences() override;
    QCoro::Task<> savePreferences(AppPreferences preferences) override;

private:
    std::mutex m_mutex;
    AppPreferences m_preferences;
};

} // namespace nimbrel
