// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "UsageReport.h"

#include <optional>
#include <string>

namespace nimbrel {

// What the settings window asks of the usage's owner: the report it shows, and forgetting it.
class UsageHistoryKeeping {
public:
    virtual ~UsageHistoryKeeping() = default;

    // For the latest reading's day, the month beginning on the user's chosen day; nothing while
    // no usage can be read.
    virtual std::optional<UsageReport> usageReport() = 0;
    // Why the history could not be forgotten, or nothing once it is.
    virtual std::optional<std::string> forgetUsageHistory() = 0;
};

} // namespace nimbrel
