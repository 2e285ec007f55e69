// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "apps/ApplicationTrafficTable.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace nimbrel;

namespace {

ApplicationBytes bytes(const std::string& name, std::uint64_t received, std::uint64_t sent)
{
    return {{"desktop:" + name, name, name == "Firefox" ? "firefox" : ""}, received, sent};
}

std::vector<std::string> names(const ApplicationTrafficTable& table)
{
    std::vector<std::string> names;
    for (const auto& row : table.rows()) {
        names.push_back(row.application.name);
    }
    return names;
}

} // namespace

// Rates over the sample's interval, totals since the table began, the busiest first; the rest of
// what the interface carried is the other traffic, never below nothing, so rows and remainder add
// up to the interface's figures.
TEST(ApplicationTrafficTable, RowsAndRemainderAddUpToTheInterface)
{
    ApplicationTrafficTable table;
    table.add({bytes("Firefox", 2'000, 100), bytes("curl", 500, 0)}, 2.0,
              InterfaceRates{1'600, 80});
    EXPECT_EQ(names(table), (std::vector<std::string>{"Firefox", "curl"}));
    EXPECT_DOUBLE_EQ(table.rows()[0].downloadBytesPerSecond, 1'000);
    EXPECT_DOUBLE_EQ(table.rows()[0].uploadBytesPerSecond, 50);
    EXPECT_DOUBLE_EQ(table.other().downloadBytesPerSecond, 350);
    EXPECT_DOUBLE_EQ(table.other().uploadBytesPerSecond, 30);
    EXPECT_EQ(table.other().totalDownloadBytes, 700u);

    // curl overtakes; Firefox, idle, stays with its total; TCP beyond the interface: nought.
    table.add({bytes("curl", 9'000, 0)}, 1.0, InterfaceRates{5'000, 0});
    EXPECT_EQ(names(table), (std::vector<std::string>{"curl", "Firefox"}));
    EXPECT_EQ(table.rows()[0].totalDownloadBytes, 9'500u);
    EXPECT_DOUBLE_EQ(table.rows()[1].downloadBytesPerSecond, 0);
    EXPECT_EQ(table.rows()[1].totalDownloadBytes, 2'000u);
    EXPECT_DOUBLE_EQ(table.other().downloadBytesPerSecond, 0);

    // Nothing measured: no remainder.
    table.add({}, 1.0, std::nullopt);
    EXPECT_DOUBLE_EQ(table.other().downloadBytesPerSecond, 0);
    EXPECT_EQ(names(table), (std::vector<std::string>{"curl", "Firefox"})) << "by total when idle";
}

// A connection that the walk of the sockets finds only after some seconds (a new one, a
// keep-alive that wakes) is credited with all it carried since; what the remainder held of it
// meanwhile leaves the remainder, so that the totals add up to the interface's, not above.
TEST(ApplicationTrafficTable, AConnectionFoundLateIsNotCountedTwice)
{
    ApplicationTrafficTable table;
    table.add({}, 1.0, InterfaceRates{1'000, 100});
    table.add({}, 1.0, InterfaceRates{1'000, 100});
    EXPECT_EQ(table.other().totalDownloadBytes, 2'000u);
    table.add({bytes("curl", 2'900, 290)}, 1.0, InterfaceRates{1'000, 100});
    ASSERT_EQ(table.rows().size(), 1u);
    EXPECT_EQ(table.rows()[0].totalDownloadBytes + table.other().totalDownloadBytes, 3'000u);
    EXPECT_EQ(table.rows()[0].totalUploadBytes + table.other().totalUploadBytes, 300u);
    EXPECT_EQ(table.other().totalDownloadBytes, 100u) << "the headers, UDP and the rest";
}

// One JSON object a line, and a text table whose names are cut to fit.
TEST(ApplicationTrafficTable, JsonAndText)
{
    ApplicationTrafficTable table;
    table.add(
        {bytes("Firefox", 1'500, 20), bytes("Ein sehr langer Programmname für Übersetzer", 1, 0)},
        1.0, InterfaceRates{2'000, 20});
    const auto json = nlohmann::json::parse(table.json());
    ASSERT_EQ(json["applications"].size(), 2u);
    EXPECT_EQ(json["applications"][0]["name"], "Firefox");
    EXPECT_EQ(json["applications"][0]["icon"], "firefox");
    EXPECT_EQ(json["applications"][0]["downloadBytesPerSecond"], 1'500);
    EXPECT_EQ(json["applications"][0]["uploadBytesPerSecond"], 20);
    EXPECT_FALSE(json["applications"][1].contains("icon"));
    EXPECT_EQ(json["other"]["name"], "Other traffic (UDP, QUIC and the like)");
    EXPECT_EQ(json["other"]["downloadBytesPerSecond"], 499);
    EXPECT_EQ(table.json().find('\n'), std::string::npos);

    const std::string narrow = table.text(60);
    EXPECT_NE(narrow.find("Firefox                     1.5 KB/s      20 B/s     1.52 KB\n"),
              std::string::npos)
        << narrow;
    EXPECT_NE(narrow.find("Ein sehr langer Program…       1 B/s"), std::string::npos) << narrow;
    const std::string wide = table.text(120);
    EXPECT_NE(wide.find("Other traffic (UDP, QUIC and the like)            499 B/s"),
              std::string::npos)
        << wide;
}

// A name from outside never drives the terminal and never stops the JSON: escape sequences and
// other controls are shown as U+FFFD, bytes that are not UTF-8 replaced.
TEST(ApplicationTrafficTable, NamesFromOutsideCannotDriveTheTerminal)
{
    ApplicationTrafficTable table;
    table.add({bytes("evil\x1b]0;owned\x07\x1b[2J", 10, 0), bytes("latin\xe9\x9b[31m", 5, 0),
               bytes("c1\xc2\x9b", 1, 0)},
              1.0, InterfaceRates{20, 0});
    const std::string text = table.text(80);
    EXPECT_EQ(text.find('\x1b'), std::string::npos) << text;
    EXPECT_EQ(text.find('\x9b'), std::string::npos) << text;
    EXPECT_NE(text.find("evil\uFFFD]0;owned\uFFFD\uFFFD[2J"), std::string::npos) << text;
    EXPECT_NE(text.find("latin??[31m"), std::string::npos) << text;
    const auto json = nlohmann::json::parse(table.json());
    EXPECT_EQ(json["applications"][0]["name"], "evil\x1b]0;owned\x07\x1b[2J");
    EXPECT_EQ(json["applications"].size(), 3u);
}
