// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoroTask>

namespace nimbrel {

// Whether Nimbrel starts with the desktop session, and turning that on or off.
class LaunchAtLoginManaging {
public:
    virtual ~LaunchAtLoginManaging() = default;

    virtual bool isEnabled() const = 0;
    // May fail with a LoginItemError.
    virtual QCoro::Task<> setEnabled(bool enabled) = 0;
};

} // namespace nimbrel
