// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "usage/UsageReport.h"

#include "UsagePrinting.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace nimbrel;
using nimbrel::testing::TemporaryDirectory;

namespace {

// Usage on 2 March 2027 and on days before it, in a real database.
class UsageReportTest : public ::testing::Test {
protected:
    TemporaryDirectory folder;
    // Declared after the folder, so it is destroyed first: the database closes before its
    // directory goes.
    std::unique_ptr<UsageDatabase> database;

    void SetUp() override
    {
        std::string error;
        std::string warning;
        database = UsageDatabase::open(folder.path() / "usage.sqlite3", error, warning);
        // A fatal failure in SetUp keeps GoogleTest from running the test's body, so the tests can
        // dereference the pointer without checking it.
        ASSERT_NE(database, nullptr) << error;
        UsageBatch batch;
        // The dates sit on the edges of the periods counted back from 2 March: 24 February is the
        // first of the last seven days and 23 February the day before them. Changing a date or an
        // amount shifts the sums in the tests below.
        batch.hours[{"2027-03-02T09", "wlp2s0"}] = {1'240'000'000, 10'000'000};
        batch.hours[{"2027-03-01T20", "wlp2s0"}] = {500, 500};
        batch.hours[{"2027-02-24T20", "enp3s0"}] = {7'000, 0};
        batch.hours[{"2027-02-23T20", "enp3s0"}] = {90'000, 0};
        batch.hours[{"2027-01-30T20", "enp3s0"}] = {3, 0};
        ASSERT_EQ(database->record(batch, {2027, 3, 2}), std::nullopt);
    }
};

} // namespace

TEST_F(UsageReportTest, ThePeriodsPeopleAskFor)
{
    const UsageReport report = UsageReport::read(*database, {2027, 3, 2});
    EXPECT_EQ(report.today, (ByteCounts{1'240'000'000, 10'000'000}));
    EXPECT_EQ(report.yesterday, (ByteCounts{500, 500}));
    EXPECT_EQ(report.lastSevenDays, (ByteCounts{1'240'007'500, 10'000'500})) << "24 Feb to today";
    EXPECT_EQ(report.thisMonth, (ByteCounts{1'240'000'500, 10'000'500}));
    EXPECT_EQ(report.lastMonth, (ByteCounts{97'000, 0}));
    // Counting 2 March as the first, the 31st day back is 31 January, so four of the five dates
    // stay. The months reach further: January still has its row there.
    EXPECT_EQ(report.days.size(), 4u) << "31 days back: 30 January is out";
    EXPECT_EQ(report.months.size(), 3u);
    // Only the calendar month's traffic is listed, 1'240'000'000 + 500 down; enp3s0 carried
    // nothing in March and has no row.
    EXPECT_EQ(report.interfaces,
              (std::vector<UsageRow>{{"", "wlp2s0", {1'240'000'500, 10'000'500}}}));

    // A month that begins on the 24th: this one began on 24 February.
    const UsageReport fromThe24th = UsageReport::read(*database, {2027, 3, 2}, 24);
    EXPECT_EQ(fromThe24th.thisMonth, (ByteCounts{1'240'007'500, 10'000'500}));
    // From 24 January to 23 February: 90'000 + 3. The 7'000 of 24 February already belong to the
    // month that follows.
    EXPECT_EQ(fromThe24th.lastMonth, (ByteCounts{90'003, 0}));
}

TEST_F(UsageReportTest, ATableForPeopleAndOneJsonObject)
{
    const UsageReport report = UsageReport::read(*database, {2027, 3, 2});
    // Units step by 1000, so yesterday's 500 B + 500 B make 1 KB. The total is formatted from the
    // sum of the bytes.
    EXPECT_EQ(report.table(), "                    Download      Upload       Total\n"
                              "Today                1.24 GB       10 MB     1.25 GB\n"
                              "Yesterday              500 B       500 B        1 KB\n"
                              "Last 7 days          1.24 GB       10 MB     1.25 GB\n"
                              "This month           1.24 GB       10 MB     1.25 GB\n"
                              "Last month             97 KB         0 B       97 KB\n"
                              "\n"
                              "This month by interface\n"
                              "wlp2s0               1.24 GB       10 MB     1.25 GB\n");
    const auto json = nlohmann::json::parse(report.json());
    // Parsed objects are compared, so neither the order of the keys nor the spacing of the text
    // matters.
    EXPECT_EQ(json["today"],
              nlohmann::json::parse(R"({"downloadBytes": 1240000000, "uploadBytes": 10000000})"));
    // Days and months run from oldest to newest: the front is the earliest day still in range, the
    // back the current month.
    EXPECT_EQ(json["days"].front(),
              nlohmann::json::parse(
                  R"({"date": "2027-02-23", "downloadBytes": 90000, "uploadBytes": 0})"));
    EXPECT_EQ(json["months"].back()["month"], "2027-03");
    EXPECT_EQ(json["interfaces"].front()["interface"], "wlp2s0");
    for (const char* key : {"yesterday", "lastSevenDays", "thisMonth", "lastMonth"}) {
        EXPECT_TRUE(json.contains(key)) << key;
    }
}

// An interface's name is any bytes its creator chose: it is found again as it was, and a
// terminal is given no raw control or stray byte of it.
TEST_F(UsageReportTest, AnyInterfaceNameIsKeptAsItIsAndPrintedSafely)
{
    // The byte 0xFF never occurs in valid UTF-8, so this name cannot go into JSON unchanged.
    const std::string odd = "e\xffv";
    const std::string escape = "\x1b]0;x\x07ev";
    UsageBatch batch;
    batch.hours[{"2027-03-02T10", odd}] = {4'000, 0};
    batch.hours[{"2027-03-02T11", escape}] = {2'000, 0};
    batch.marks[odd] = {"boot-a", 7, {4'000, 0}, 5};
    ASSERT_EQ(database->record(batch, {2027, 3, 2}), std::nullopt);
    // The mark stays in the batch and is recorded a second time under the same odd name.
    batch.hours.clear();
    batch.hours[{"2027-03-02T12", odd}] = {1'000, 0};
    ASSERT_EQ(database->record(batch, {2027, 3, 2}), std::nullopt);
    EXPECT_EQ(database->marks().count(odd), 1u);
    const auto report = UsageReport::read(*database, {2027, 3, 2}, 1);
    std::vector<std::string> names;
    for (const auto& row : report.interfaces) {
        names.push_back(row.interface);
    }
    // The expected order runs from the most traffic to the least, with 5'000 bytes for the odd
    // name from its two hours; the JSON checks below rely on it being at index 1.
    EXPECT_EQ(names, (std::vector<std::string>{"wlp2s0", odd, escape}));
    const std::string table = report.table();
    EXPECT_EQ(table.find('\x1b'), std::string::npos) << table;
    EXPECT_EQ(table.find('\xff'), std::string::npos) << table;
    // The stray byte becomes one question mark and the letters around it stay; the space after it
    // is the column's padding.
    EXPECT_NE(table.find("e?v "), std::string::npos) << table;
    const auto json = nlohmann::json::parse(report.json());
    EXPECT_EQ(json["interfaces"][1]["interface"], "e\uFFFDv");
    EXPECT_EQ(json["interfaces"][1]["downloadBytes"], 5'000);
}
