// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "UsageReport.h"

#include "base/Utf8.h"
#include "formatting/ByteFormatter.h"

#include <nlohmann/json.hpp>

namespace nimbrel {

namespace {

using Json = nlohmann::json;

// Totals the stored traffic over a handful of periods and renders the result as an aligned text
// table or as one line of JSON. `read` makes all the database queries up front, so `table` and
// `json` work from the struct's own fields and need no database. The helpers come in two pairs:
// `bytes` and `rows` build the JSON, `column` and `line` the table.
Json bytes(const ByteCounts& counts)
{
    return Json{{"downloadBytes", counts.downloadBytes}, {"uploadBytes", counts.uploadBytes}};
}

Json rows(const std::vector<UsageRow>& rows, const char* key, bool byInterface)
{
    Json list = Json::array();
    for (const auto& row : rows) {
        Json entry = bytes(row.bytes);
        entry[key] = byInterface ? row.interface : row.period;
        list.push_back(std::move(entry));
    }
    return list;
}

std::string column(const std::string& text, std::size_t width)
{
    // Widths count characters; every text here is ASCII.
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string line(const std::string& label, const ByteCounts& counts)
{
    // An interface's name may be any bytes its creator chose.
    std::string text = printableOnTerminal(label);
    // Padding counts characters, not bytes, and the cap at 16 keeps the unsigned subtraction from
    // wrapping: "Today" gets 11 spaces, a name of 20 characters gets none.
    text += std::string(16 - std::min<std::size_t>(utf8Characters(text), 16), ' ');
    return text + column(ByteFormatter::formatAmount(counts.downloadBytes), 12) +
           column(ByteFormatter::formatAmount(counts.uploadBytes), 12) +
           column(ByteFormatter::formatAmount(counts.downloadBytes + counts.uploadBytes), 12) +
           "\n";
}

} // namespace

UsageReport UsageReport::read(const UsageDatabase& database, LocalDate today, int monthStartDay)
{
    UsageReport report;
    const LocalDate yesterday = today.previousDay();
    const LocalDate monthStart = UsagePeriods::allowanceMonthStart(today, monthStartDay);
    // The day before this month's start lies in the previous one: with a start day of 15 and today
    // 10 March, this month runs from 15 February and last month from 15 January to 14 February.
    const LocalDate lastMonthStart =
        UsagePeriods::allowanceMonthStart(monthStart.previousDay(), monthStartDay);
    report.day = today;
    report.monthStart = monthStart;
    report.today = database.total(today, today);
    report.yesterday = database.total(yesterday, yesterday);
    // Both ends count, so six days back and today make seven.
    report.lastSevenDays = database.total(today.daysBefore(6), today);
    report.thisMonth = database.total(monthStart, today);
    report.lastMonth = database.total(lastMonthStart, monthStart.previousDay());
    report.days = database.days(today.daysBefore(dayCount - 1).key(), today.key());
    LocalDate firstMonth{today.year, today.month, 1};
    for (int i = 1; i < monthCount; ++i) {
        // Going back to the 1st before taking the previous day makes each turn move one month.
        // Eleven turns take March 2026 to 30 April 2025; its month key then gives twelve months
        // with the current one.
        firstMonth = LocalDate{firstMonth.year, firstMonth.month, 1}.previousDay();
    }
    report.months = database.months(firstMonth.monthKey(), today.monthKey());
    report.interfaces = database.interfaces(monthStart, today);
    return report;
}

std::string UsageReport::table() const
{
    std::string text = std::string(16, ' ') + column("Download", 12) + column("Upload", 12) +
                       column("Total", 12) + "\n";
    text += line("Today", today);
    text += line("Yesterday", yesterday);
    text += line("Last 7 days", lastSevenDays);
    text += line("This month", thisMonth);
    text += line("Last month", lastMonth);
    if (!interfaces.empty()) {
        text += "\nThis month by interface\n";
        for (const auto& row : interfaces) {
            text += line(row.interface, row.bytes);
        }
    }
    return text;
}

std::string UsageReport::json() const
{
    // Json keeps an object's keys sorted, so the output does not follow this order.
    const Json object{
        {"today", bytes(today)},
        {"yesterday", bytes(yesterday)},
        {"lastSevenDays", bytes(lastSevenDays)},
        {"thisMonth", bytes(thisMonth)},
        {"lastMonth", bytes(lastMonth)},
        {"days", rows(days, "date", false)},
        {"months", rows(months, "month", false)},
        {"interfaces", rows(interfaces, "interface", true)},
    };
    // An interface's name that is not UTF-8 is given with U+FFFD rather than refused.
    return object.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

} // namespace nimbrel
