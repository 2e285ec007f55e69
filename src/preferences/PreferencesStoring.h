// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AppPreferences.h"

#include <optional>
#include <string>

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

    // What a save made before returning came to: why it failed, or no reason when it succeeded.
    struct ImmediateSave {
        std::optional<std::string> error;
    };
    // Stores that can save on the caller's thread do so and say how it went, so that the change
    // is on disk before anyone is told of it; the others give nothing, and the caller awaits
    // savePreferences instead.
    virtual std::optional<ImmediateSave> savePreferencesAtOnce(const AppPreferences& preferences)
    {
        (void)preferences;
        return std::nullopt;
    }
};

} // namespace nimbrel
