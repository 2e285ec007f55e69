// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AppPreferences.h"

#include <functional>

namespace nimbrel {

// How the settings window changes the preferences: through their one owner, which applies the
// edit to the current value, saves the result and publishes it. An edit that changes nothing
// saves nothing.
class PreferencesEditing {
public:
    using Edit = std::function<void(AppPreferences&)>;

    virtual ~PreferencesEditing() = default;

    virtual void editPreferences(const Edit& edit) = 0;
};

} // namespace nimbrel
