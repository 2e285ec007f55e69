// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "AllowanceWarning.h"

#include "formatting/ByteFormatter.h"

namespace nimbrel {

// Picks the usage warning that is due and words it. The caller passes the percentages already
// given; an allowance of zero never warns.
std::optional<int> AllowanceWarning::due(std::uint64_t usedBytes, std::uint64_t allowanceBytes,
                                         const std::set<int>& given)
{
    if (allowanceBytes == 0) {
        return std::nullopt;
    }
    std::optional<int> reached;
    for (const int percent : thresholds) {
        // In whole bytes: used / allowance >= percent / 100, without rounding or overflow.
        const std::uint64_t share =
            allowanceBytes / 100 * static_cast<std::uint64_t>(percent) +
            allowanceBytes % 100 * static_cast<std::uint64_t>(percent) / 100;
        // An allowance of 150 bytes gives 80 + 40 = 120 at 80 percent. The thresholds ascend, so
        // the last one met is the highest.
        if (usedBytes >= share) {
            reached = percent;
        }
    }
    // With 80 given, reaching 100 still warns.
    if (!reached || given.contains(*reached)) {
        return std::nullopt;
    }
    return reached;
}

std::string AllowanceWarning::message() const
{
    return "You have used " + ByteFormatter::formatAmount(usedBytes) + " of your " +
           ByteFormatter::formatAmount(allowanceBytes) + " this month";
}

} // namespace nimbrel
