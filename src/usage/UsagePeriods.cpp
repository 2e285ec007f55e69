// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "UsagePeriods.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace nimbrel {

namespace {

// Turns instants into local calendar days and hours, steps from day to day, and finds where
// allowance months begin. Once an instant is converted, the arithmetic works on year, month and
// day fields, not on seconds, so a 23-hour day is still one step. Keys are zero-padded, largest
// unit first, so with four-digit years they sort as text in date order.
bool isLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // `month` must be 1–12, since it indexes the table directly.
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

std::tm localTime(WallClock::time_point instant)
{
    const std::time_t seconds = WallClock::to_time_t(instant);
    std::tm fields{};
    ::localtime_r(&seconds, &fields);
    return fields;
}

} // namespace

std::string LocalDate::key() const
{
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    return text;
}

std::string LocalDate::monthKey() const
{
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d", year, month);
    return text;
}

LocalDate LocalDate::previousDay() const
{
    if (day > 1) {
        return {year, month, day - 1};
    }
    if (month > 1) {
        return {year, month - 1, daysInMonth(year, month - 1)};
    }
    return {year - 1, 12, 31};
}

LocalDate LocalDate::nextDay() const
{
    if (day < daysInMonth(year, month)) {
        return {year, month, day + 1};
    }
    if (month < 12) {
        return {year, month + 1, 1};
    }
    return {year + 1, 1, 1};
}

LocalDate LocalDate::daysBefore(int days) const
{
    LocalDate date = *this;
    // Six days before 2027-01-02 is 2026-12-27; zero or a negative count returns the date itself.
    for (int i = 0; i < days; ++i) {
        date = date.previousDay();
    }
    return date;
}

std::string LocalHour::key() const
{
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d", date.year, date.month, date.day, hour);
    return text;
}

LocalDate UsagePeriods::localDate(WallClock::time_point instant)
{
    return localHour(instant).date;
}

LocalHour UsagePeriods::localHour(WallClock::time_point instant)
{
    const std::tm fields = localTime(instant);
    // `tm_year` counts from 1900 and `tm_mon` from 0.
    return {{fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday}, fields.tm_hour};
}

LocalDate UsagePeriods::allowanceMonthStart(LocalDate date, int startDay)
{
    // Every month has a 28th, so the clamped day (31 becomes 28) exists in whichever month is
    // chosen below.
    startDay = std::clamp(startDay, 1, 28);
    if (date.day >= startDay) {
        return {date.year, date.month, startDay};
    }
    // With `startDay` 15, 2027-01-10 falls in the month begun on 2026-12-15.
    return date.month > 1 ? LocalDate{date.year, date.month - 1, startDay}
                          : LocalDate{date.year - 1, 12, startDay};
}

LocalDate UsagePeriods::nextAllowanceMonthStart(LocalDate start)
{
    // The day carries over unchecked, so `start` should have a day of at most 28, as
    // `allowanceMonthStart` returns.
    return start.month < 12 ? LocalDate{start.year, start.month + 1, start.day}
                            : LocalDate{start.year + 1, 1, start.day};
}

} // namespace nimbrel
