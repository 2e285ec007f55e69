// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "formatting/SpeedFormatter.h"

#include <clocale>
#include <cstdio>
#include <limits>
#include <locale>
#include <random>
#include <unordered_set>

#include <gtest/gtest.h>

using namespace nimbrel;

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

struct Example {
    double bytesPerSecond;
    const char* displayString;
};

// The texts our documents and the status item show, and the edges between units.
const Example examples[] = {
    {1234, "1.23 KB/s"},
    {1500, "1.5 KB/s"},
    {10'000, "10 KB/s"},
    {2'450'000, "2.45 MB/s"},
    {1'000'000, "1 MB/s"},
    {0.2, "1 B/s"},
    {42.5, "43 B/s"},
    {1.49, "1 B/s"},
    {1.5, "2 B/s"},
    {999.49, "999 B/s"},
    {999.5, "1000 B/s"},
    {999.9999, "1000 B/s"},
    {1000, "1 KB/s"},
    {999'999, "1000 KB/s"},
    {1'200'000, "1.2 MB/s"},
    {3'000'000'000, "3 GB/s"},
    {1e12, "1 TB/s"},
    {5e15, "5000 TB/s"},
    {std::numeric_limits<double>::denorm_min(), "1 B/s"},
    // Rounding of the exact binary value: 1.005 is stored just below, 1.125 is an exact tie that
    // printf rounds to even, 1.375 likewise. 1.075 is stored below too, but times 100 it makes
    // exactly 107.5.
    {1005, "1 KB/s"},
    {1075, "1.07 KB/s"},
    {1125, "1.12 KB/s"},
    {1375, "1.38 KB/s"},
    {2'675'000, "2.67 MB/s"},
};

// The same edges at eight times the rate, in bits.
const Example bitExamples[] = {
    {1234, "9.87 Kb/s"},      {125, "1 Kb/s"},   {125'000, "1 Mb/s"}, {306'250, "2.45 Mb/s"},
    {0.01, "1 b/s"},          {0.1875, "2 b/s"}, // 1.5 b/s: a half rounds away from zero
    {124.93, "999 b/s"},                         // 999.44 b/s
    {124.9375, "1000 b/s"},                      // 999.5 b/s
    {124'999.9, "1000 Kb/s"}, {125e6, "1 Gb/s"}, {125e9, "1 Tb/s"},   {625e12, "5000 Tb/s"},
    {140.625, "1.12 Kb/s"}, // 1125 b/s, an exact tie that rounds to even
    {171.875, "1.38 Kb/s"}, // 1375 b/s
};

class ScopedLocale {
public:
    explicit ScopedLocale(const char* name)
        : m_previousC(std::setlocale(LC_ALL, nullptr)), m_previousCpp(std::locale())
    {
        m_active = std::setlocale(LC_ALL, name) != nullptr;
        if (m_active) {
            std::locale::global(std::locale(name));
        }
    }
    ~ScopedLocale()
    {
        std::setlocale(LC_ALL, m_previousC.c_str());
        std::locale::global(m_previousCpp);
    }
    bool active() const { return m_active; }

private:
    std::string m_previousC;
    std::locale m_previousCpp;
    bool m_active = false;
};

} // namespace

TEST(ByteFormatter, Examples)
{
    for (const Example& e : examples) {
        EXPECT_EQ(ByteFormatter::shared().formatString(e.bytesPerSecond), e.displayString)
            << e.bytesPerSecond;
    }
}

// Amounts of data, as the usage is told: the speeds' rules without "/s".
TEST(ByteFormatter, AmountsOfData)
{
    const std::pair<std::uint64_t, const char*> amounts[] = {
        {0, "0 B"},
        {999, "999 B"},
        {1'000, "1 KB"},
        {1'500, "1.5 KB"},
        {1'240'000'000, "1.24 GB"},
        {35'400'000'000, "35.4 GB"},
        {2'500'000'000'000, "2.5 TB"},
    };
    for (const auto& [bytes, text] : amounts) {
        EXPECT_EQ(ByteFormatter::formatAmount(bytes), text) << bytes;
    }
}

TEST(ByteFormatter, BitExamplesAndZero)
{
    const ByteFormatter& bits = ByteFormatter::shared(DataUnit::bits);
    for (const Example& e : bitExamples) {
        EXPECT_EQ(bits.formatString(e.bytesPerSecond), e.displayString) << e.bytesPerSecond;
    }
    for (const double nothing : {0.0, -0.0, -5.0, notANumber, infinity}) {
        EXPECT_EQ(bits.format(nothing),
                  (FormattedByteSpeed{0.0, SpeedUnit::kilobitsPerSecond, "0", "0 Kb/s"}))
            << nothing;
    }
    EXPECT_EQ(bits.zeroString(), "0 Kb/s");
    EXPECT_EQ(ByteFormatter::shared().zeroString(), "0 KB/s");
    // The value is in the unit shown; a kilobit is 125 bytes.
    EXPECT_EQ(bits.format(2500).value, 20.0);
    EXPECT_EQ(scale(SpeedUnit::kilobitsPerSecond), 125.0);
    EXPECT_EQ(fromRawValue<SpeedUnit>("Mb/s"), SpeedUnit::megabitsPerSecond);
}

TEST(ByteFormatter, ZeroResult)
{
    const FormattedByteSpeed zero{0.0, SpeedUnit::kilobytesPerSecond, "0", "0 KB/s"};
    for (const double input : {notANumber, infinity, -infinity, 0.0, -0.0, -5.0}) {
        EXPECT_EQ(ByteFormatter::shared().format(input), zero) << input;
    }
}

TEST(ByteFormatter, Details)
{
    const FormattedByteSpeed bytes = ByteFormatter::shared().format(42.5);
    EXPECT_EQ(bytes, (FormattedByteSpeed{42.5, SpeedUnit::bytesPerSecond, "43", "43 B/s"}));
    const FormattedByteSpeed mega = ByteFormatter::shared().format(2'450'000);
    EXPECT_EQ(mega.unit, SpeedUnit::megabytesPerSecond);
    EXPECT_DOUBLE_EQ(mega.value, 2.45);
    EXPECT_EQ(mega.formattedValue, "2.45");
    // A scaled value that rounds up to 1000 stays in the smaller unit.
    EXPECT_EQ(ByteFormatter::shared().format(999'999).unit, SpeedUnit::kilobytesPerSecond);

    const FormattedByteSpeed unmeasurable{notANumber, SpeedUnit::bytesPerSecond, "1", "1 B/s"};
    EXPECT_NE(unmeasurable, unmeasurable);
    std::unordered_set<FormattedByteSpeed> set{
        {0.0, SpeedUnit::kilobytesPerSecond, "0", "0 KB/s"},
        {-0.0, SpeedUnit::kilobytesPerSecond, "0", "0 KB/s"}};
    EXPECT_EQ(set.size(), 1u);
}

TEST(SpeedUnit, SymbolsAndScales)
{
    EXPECT_EQ(allCases<SpeedUnit>().size(), 10u);
    EXPECT_EQ(rawValue(SpeedUnit::terabytesPerSecond), "TB/s");
    EXPECT_EQ(fromRawValue<SpeedUnit>("KB/s"), SpeedUnit::kilobytesPerSecond);
    EXPECT_EQ(fromRawValue<SpeedUnit>("kB/s"), std::nullopt);
    EXPECT_EQ(scale(SpeedUnit::gigabytesPerSecond), 1e9);
}

TEST(SpeedFormatter, SpeedsAndRawRatesGiveTheSameText)
{
    const SpeedFormatter formatter;
    for (const Example& e : examples) {
        EXPECT_EQ(formatter.format(NetworkSpeed(e.bytesPerSecond)),
                  formatter.format(e.bytesPerSecond));
        EXPECT_EQ(SpeedFormatter::shared().formatDetails(NetworkSpeed(e.bytesPerSecond)),
                  formatter.formatDetails(e.bytesPerSecond));
    }
    EXPECT_EQ(SpeedFormatter::shared().format(NetworkSpeed(-1)), "0 KB/s");
}

// Qt sets the process locale from the environment, so a user in Germany runs with a decimal comma.
TEST(ByteFormatter, IgnoresTheProcessLocale)
{
    ScopedLocale german("de_DE.UTF-8");
    ASSERT_TRUE(german.active()) << "the de_DE.UTF-8 locale is missing (Debian: locales-all)";
    char printed[32];
    std::snprintf(printed, sizeof printed, "%.2f", 1.5);
    ASSERT_STREQ(printed, "1,50") << "the locale did not take effect";

    for (const Example& e : examples) {
        EXPECT_EQ(ByteFormatter::shared().formatString(e.bytesPerSecond), e.displayString)
            << e.bytesPerSecond;
    }
}

// The two-decimal text must be exactly what printf's "%.2f" gives in the POSIX locale, for
// values across every unit.
TEST(ByteFormatter, MatchesPosixPrintfRounding)
{
    std::mt19937_64 random(20261216);
    std::uniform_real_distribution<double> exponent(3.0, 16.0);
    for (int i = 0; i < 200'000; ++i) {
        double x = std::pow(10.0, exponent(random));
        if (i % 4 == 0) {
            // Land on exact ties in the third decimal of the scaled value.
            x = std::floor(x / 5.0) * 5.0;
        }
        const FormattedByteSpeed formatted = ByteFormatter::shared().format(x);
        char expected[512];
        std::snprintf(expected, sizeof expected, "%.2f", formatted.value);
        std::string trimmed = expected;
        while (trimmed.ends_with('0')) {
            trimmed.pop_back();
        }
        if (trimmed.ends_with('.')) {
            trimmed.pop_back();
        }
        ASSERT_EQ(formatted.formattedValue, trimmed) << "input " << x;
    }
}
