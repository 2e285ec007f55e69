// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/Clocks.h"

#include <compare>
#include <string>

namespace nimbrel {

// A calendar day in local time.
struct LocalDate {
    int year = 1970;
    int month = 1; // 1–12
    int day = 1;   // 1–31

    // "2027-01-02"
    std::string key() const;
    // "2027-01"
    std::string monthKey() const;
    LocalDate previousDay() const;
    LocalDate nextDay() const;
    // The day `days` days earlier.
    LocalDate daysBefore(int days) const;

    friend auto operator<=>(const LocalDate&, const LocalDate&) = default;
};

// A local hour of a day.
struct LocalHour {
    LocalDate date;
    int hour = 0; // 0–23

    // "2027-01-02T13"
    std::string key() const;
};

// Where an instant falls in the time zone in force when it is asked (TZ, else the system's).
// Usage is filed under these local keys as it is recorded, so a day that a clock change makes 23
// or 25 hours long is still one day, and one that a change of time zone moves is filed where the
// user's clock said it was.
class UsagePeriods {
public:
    UsagePeriods() = delete;

    static LocalDate localDate(WallClock::time_point instant);
    // The local hour, with its day. Two hours of a night the clocks go back share it.
    static LocalHour localHour(WallClock::time_point instant);
    // Its key, "2027-01-02T13".
    static std::string hourKey(WallClock::time_point instant) { return localHour(instant).key(); }

    // The allowance's month begins on day `startDay` (1–28) of each calendar month: the first day
    // of the one that holds `date`.
    static LocalDate allowanceMonthStart(LocalDate date, int startDay);
    // The first day of the allowance month after the one that begins on `start`.
    static LocalDate nextAllowanceMonthStart(LocalDate start);
};

} // namespace nimbrel
