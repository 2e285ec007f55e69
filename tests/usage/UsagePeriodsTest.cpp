// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "usage/UsagePeriods.h"

#include "support/ScopedTimeZone.h"

#include <ctime>

#include <gtest/gtest.h>

using namespace nimbrel;
using nimbrel::testing::ScopedTimeZone;

namespace {

// The instant of a UTC date and time.
WallClock::time_point utc(int year, int month, int day, int hour, int minute = 0)
{
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    return WallClock::from_time_t(::timegm(&fields));
}

} // namespace

// The night the clocks go forward has no 02 hour and the night they go back has two 02 hours in
// one key; either way the day is one day.
TEST(UsagePeriods, ADayThatAClockChangeShortensOrLengthensIsOneDay)
{
    const ScopedTimeZone berlin("Europe/Berlin");
    struct Case {
        WallClock::time_point instant;
        const char* hour;
    };
    const Case cases[] = {
        {utc(2027, 3, 27, 23, 30), "2027-03-28T00"},
        {utc(2027, 3, 28, 0, 59), "2027-03-28T01"},
        {utc(2027, 3, 28, 1, 0), "2027-03-28T03"}, // 02:00 became 03:00
        {utc(2027, 3, 28, 21, 59), "2027-03-28T23"},
        {utc(2027, 10, 31, 0, 30), "2027-10-31T02"}, // summer time
        {utc(2027, 10, 31, 1, 30), "2027-10-31T02"}, // the same hour again, in winter time
        {utc(2027, 10, 31, 22, 59), "2027-10-31T23"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UsagePeriods::hourKey(c.instant), c.hour);
    }
    // 23 hours on the short day, 25 on the long one: one date each from first to last.
    EXPECT_EQ(UsagePeriods::localDate(utc(2027, 3, 27, 23, 0)).key(), "2027-03-28");
    EXPECT_EQ(UsagePeriods::localDate(utc(2027, 3, 28, 21, 59)).key(), "2027-03-28");
    EXPECT_EQ(UsagePeriods::localDate(utc(2027, 3, 28, 22, 0)).key(), "2027-03-29");
    EXPECT_EQ(UsagePeriods::localDate(utc(2027, 10, 30, 22, 0)).key(), "2027-10-31");
    EXPECT_EQ(UsagePeriods::localDate(utc(2027, 10, 31, 22, 59)).key(), "2027-10-31");
}

// Moving to another time zone files what follows by the new clock.
TEST(UsagePeriods, AChangeOfTimeZoneFilesByTheClockInForce)
{
    const auto instant = utc(2027, 1, 31, 20, 0);
    {
        const ScopedTimeZone newYork("America/New_York");
        EXPECT_EQ(UsagePeriods::hourKey(instant), "2027-01-31T15");
        EXPECT_EQ(UsagePeriods::localDate(instant).monthKey(), "2027-01");
    }
    const ScopedTimeZone tokyo("Asia/Tokyo");
    EXPECT_EQ(UsagePeriods::hourKey(instant), "2027-02-01T05");
    EXPECT_EQ(UsagePeriods::localDate(instant).monthKey(), "2027-02");
}

TEST(UsagePeriods, TheAllowanceMonthBeginsOnItsStartDay)
{
    struct Case {
        LocalDate date;
        int startDay;
        LocalDate start;
        LocalDate next;
    };
    const Case cases[] = {
        {{2027, 1, 14}, 15, {2026, 12, 15}, {2027, 1, 15}},
        {{2027, 1, 15}, 15, {2027, 1, 15}, {2027, 2, 15}},
        {{2027, 12, 31}, 1, {2027, 12, 1}, {2028, 1, 1}},
        {{2027, 3, 1}, 28, {2027, 2, 28}, {2027, 3, 28}},
        {{2027, 5, 20}, 0, {2027, 5, 1}, {2027, 6, 1}},    // out of range: the first
        {{2027, 5, 20}, 31, {2027, 4, 28}, {2027, 5, 28}}, // out of range: the 28th
    };
    for (const auto& c : cases) {
        const LocalDate start = UsagePeriods::allowanceMonthStart(c.date, c.startDay);
        EXPECT_EQ(start, c.start) << c.date.key() << " from day " << c.startDay;
        EXPECT_EQ(UsagePeriods::nextAllowanceMonthStart(start), c.next) << c.date.key();
    }
}

TEST(UsagePeriods, DaysStepOverMonthsYearsAndLeapDays)
{
    EXPECT_EQ((LocalDate{2028, 2, 28}).nextDay(), (LocalDate{2028, 2, 29}));
    EXPECT_EQ((LocalDate{2027, 2, 28}).nextDay(), (LocalDate{2027, 3, 1}));
    EXPECT_EQ((LocalDate{2027, 12, 31}).nextDay(), (LocalDate{2028, 1, 1}));
    EXPECT_EQ((LocalDate{2028, 3, 1}).previousDay(), (LocalDate{2028, 2, 29}));
    EXPECT_EQ((LocalDate{2100, 3, 1}).previousDay(), (LocalDate{2100, 2, 28}));
    EXPECT_EQ((LocalDate{2027, 1, 1}).previousDay(), (LocalDate{2026, 12, 31}));
}
