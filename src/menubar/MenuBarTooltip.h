// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "usage/UsageSummary.h"

#include <optional>
#include <string>

namespace nimbrel {

// The tooltip of the status item and of the status line: the title, then what is measured.
struct MenuBarTooltip {
    MenuBarTooltip() = delete;

    // `requestedInterface`: the interface the user named, which is "not present" while it is
    // not measured. With `usage`, a last line tells today's and this month's, both ways.
    static std::string text(const std::string& title, bool isConnected,
                            const std::optional<std::string>& interfaceName,
                            const std::optional<std::string>& requestedInterface,
                            const std::optional<UsageSummary>& usage = std::nullopt);
    // "Today: 1.24 GB · This month: 35.4 GB"
    static std::string usageLine(const UsageSummary& usage);
};

} // namespace nimbrel
