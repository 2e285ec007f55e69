// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "LoginItemStatus.h"

#include <stdexcept>
#include <string>

namespace nimbrel {

// Why registering or unregistering failed, in words the settings window can show.
class LoginItemError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    std::string localizedDescription() const { return what(); }
};

// The desktop's side of launching at login.
class LoginItemProviding {
public:
    virtual ~LoginItemProviding() = default;

    // Never fails.
    virtual LoginItemStatus status() const = 0;
    // Both throw LoginItemError on failure. (`register` is a C++ keyword.)
    virtual void register_() = 0;
    virtual void unregister() = 0;
    virtual void openSystemSettingsLoginItems() = 0;
};

} // namespace nimbrel
