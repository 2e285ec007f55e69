// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "MenuBarTooltip.h"

namespace nimbrel {

// Adds one line to the title, taken from the first condition that holds, so a requested interface
// that is not measured is named even when there is also no connection.
std::string MenuBarTooltip::text(const std::string& title, bool isConnected,
                                 const std::optional<std::string>& interfaceName,
                                 const std::optional<std::string>& requestedInterface)
{
    if (requestedInterface && !interfaceName) {
        return title + "\n" + *requestedInterface + " is not present";
    }
    if (!isConnected) {
        return title + "\nNo network connection";
    }
    // No interface was requested here, or the first check would have returned.
    if (!interfaceName) {
        return title + "\nWaiting for the first measurement";
    }
    return title + "\nMeasuring " + *interfaceName;
}

} // namespace nimbrel
