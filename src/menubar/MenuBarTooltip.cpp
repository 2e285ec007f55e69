// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "MenuBarTooltip.h"

#include "formatting/ByteFormatter.h"

namespace nimbrel {

namespace {

// Joins the title, one line on the measurement and, when usage is given, one line of totals, with
// no newline at the end. The checks for the measurement line run in order and the first match
// wins: a requested interface without a measured one is reported even while disconnected.
std::string measuredLine(bool isConnected, const std::optional<std::string>& interfaceName,
                         const std::optional<std::string>& requestedInterface)
{
    if (requestedInterface && !interfaceName) {
        return *requestedInterface + " is not present";
    }
    if (!isConnected) {
        return "No network connection";
    }
    // Connected, nothing requested by name, and no interface measured yet.
    if (!interfaceName) {
        return "Waiting for the first measurement";
    }
    return "Measuring " + *interfaceName;
}

std::string both(const ByteCounts& bytes)
{
    // Summed before formatting, so 600 bytes down and 500 up are formatted once, as 1100.
    return ByteFormatter::formatAmount(bytes.downloadBytes + bytes.uploadBytes);
}

} // namespace

std::string MenuBarTooltip::text(const std::string& title, bool isConnected,
                                 const std::optional<std::string>& interfaceName,
                                 const std::optional<std::string>& requestedInterface,
                                 const std::optional<UsageSummary>& usage)
{
    std::string text = title + "\n" + measuredLine(isConnected, interfaceName, requestedInterface);
    if (usage) {
        text += "\n" + usageLine(*usage);
    }
    return text;
}

std::string MenuBarTooltip::usageLine(const UsageSummary& usage)
{
    return "Today: " + both(usage.today) + " · This month: " + both(usage.thisMonth);
}

} // namespace nimbrel
