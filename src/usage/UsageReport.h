// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "UsageDatabase.h"

#include <string>
#include <vector>

namespace nimbrel {

// The stored usage as `--usage` prints it: a table for people, or one JSON object.
struct UsageReport {
    static constexpr int dayCount = 31;
    static constexpr int monthCount = 12;

    // The day the figures are for, and the day its month began.
    LocalDate day;
    LocalDate monthStart;
    ByteCounts today;
    ByteCounts yesterday;
    ByteCounts lastSevenDays;
    ByteCounts thisMonth;
    ByteCounts lastMonth;
    // The last 31 days and 12 calendar months that saw traffic, oldest first.
    std::vector<UsageRow> days;
    std::vector<UsageRow> months;
    // This month's, by interface, most used first.
    std::vector<UsageRow> interfaces;

    // The month begins on `monthStartDay` (1–28).
    static UsageReport read(const UsageDatabase& database, LocalDate today, int monthStartDay = 1);

    std::string table() const;
    // {"today": {"downloadBytes": N, "uploadBytes": N}, "yesterday", "lastSevenDays",
    //  "thisMonth", "lastMonth", "days": [{"date": "YYYY-MM-DD", …}], "months":
    //  [{"month": "YYYY-MM", …}], "interfaces": [{"interface": "eth0", …}]}, on one line.
    std::string json() const;
};

} // namespace nimbrel
