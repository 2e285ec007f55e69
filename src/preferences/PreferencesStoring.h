// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AppPreferences.h"

#include <QCoroTask>

namespace nimbrel {

// Where the application coordinator loads its preferences at start and saves them after a change.
class PreferencesStoring {
public:
    virtual ~PreferencesStoring() = default;

    // Never fails: stored data that cannot be used gives the defaults.
    virtual QCoro::Task<AppPreferences> loadPreferences() = 0;
    // May fail by throwing (an exception derived from std::exception, which says why).
    virtual QCoro::Task<> savePreferences(AppPreferences preferences) = 0;
};

} // namespace nimbrel
