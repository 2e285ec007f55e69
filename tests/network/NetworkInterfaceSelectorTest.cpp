// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "network/NetworkInterfaceSelector.h"

#include <gtest/gtest.h>

using namespace nimbrel;
using Type = NetworkInterface::InterfaceType;
using Status = NetworkPathState::ConnectivityStatus;
using Reason = NetworkInterfaceSelector::SelectionReason;
using Result = NetworkInterfaceSelector::SelectionResult;

namespace {

// Feeds hand-built interface records and path states to the selector and checks which record it
// picks, for what reason, or which case it reports when it picks none. The two helpers build the
// input: one fills in a record, the other a connected path with an optional active name and type.
// A table covers selection led by the path and the fallback after it; the later tests cover
// equality of results, the priority numbers and selection by a requested name. The tests share no
// state, so they can run in any order.
NetworkInterfaceStatistics record(const char* name, Type type, bool up = true, bool running = true,
                                  bool loopback = false, bool isVirtual = false)
{
    // Counters and timestamp are the same in every record built here, so two records differ only
    // in name, type and flags, and traffic can't sway a choice.
    return NetworkInterfaceStatistics(name, std::nullopt, type, 0, 0, up, running, loopback,
                                      isVirtual, WallClock::time_point{}, 0);
}

// Name and type are separate optionals because the cases need a type without a name, or neither.
// The status is fixed, so a case for an unconnected path has to use another state.
NetworkPathState satisfied(std::optional<std::string> activeName, std::optional<Type> activeType,
                           std::vector<NetworkInterface> available = {})
{
    return NetworkPathState(Status::satisfied, std::move(available), {}, std::move(activeName),
                            activeType);
}

} // namespace

TEST(NetworkInterfaceSelector, Rules)
{
    // One row of the table. Rows that select something give a name and a reason; the others leave
    // both absent and must state the expected case, since its default is a selection.
    struct Case {
        const char* name;
        NetworkPathState path;
        std::vector<NetworkInterfaceStatistics> statistics;
        std::optional<std::string> expectedName; // absent: nothing selected
        std::optional<Reason> expectedReason;
        Result::Case expectedCase = Result::Case::selected;
    };
    const auto en0 = record("en0", Type::wifi);
    // Virtual both by type and by flag. It stands before the Wi-Fi records in several rows, so
    // taking the first usable record would give the wrong name.
    const auto utun0 = record("utun0", Type::virtual_, true, true, false, true);
    // The rows go from no result, through the active name and the active type, to the fallback. A
    // type can match through the path's own list: en7 has a Wi-Fi record, but the path lists it as
    // ethernet, so an active ethernet type picks en7 over en3. Names break ties in the fallback as
    // text: "en10" comes before "en2" because '1' sorts before '2'. The virtual flag outweighs the
    // name: zzz0 lacks it and beats aaa0.
    const std::vector<Case> cases{
        {"path needs a connection",
         NetworkPathState::requiresConnection(),
         {en0},
         std::nullopt,
         std::nullopt,
         Result::Case::noActivePath},
        {"no records",
         satisfied("en0", Type::wifi),
         {},
         std::nullopt,
         std::nullopt,
         Result::Case::noUsableInterfaces},
        {"only loopback, down or not running",
         satisfied(std::nullopt, std::nullopt),
         {record("lo0", Type::loopback, true, true, true), record("en0", Type::wifi, false),
          record("en1", Type::wifi, true, false)},
         std::nullopt,
         std::nullopt,
         Result::Case::noUsableInterfaces},
        {"active name",
         satisfied("en0", Type::wifi),
         {record("en5", Type::ethernet), en0},
         "en0",
         Reason::activePathInterface},
        {"active name down, type listed by the path",
         satisfied("en0", Type::wifi, {NetworkInterface("en1", 2, Type::wifi)}),
         {record("en0", Type::wifi, false), utun0, record("en1", Type::wifi)},
         "en1",
         Reason::activeInterfaceTypeMatch},
        {"active name down, type by the record's own",
         satisfied("en0", Type::wifi),
         {record("en0", Type::wifi, false), utun0, record("en1", Type::wifi)},
         "en1",
         Reason::activeInterfaceTypeMatch},
        {"wired found through the path's list",
         satisfied(std::nullopt, Type::ethernet, {NetworkInterface("en7", 7, Type::ethernet)}),
         {record("en3", Type::wifi), record("en7", Type::wifi)},
         "en7",
         Reason::activeInterfaceTypeMatch},
        {"cellular by the record's own type",
         satisfied(std::nullopt, Type::cellular),
         {record("en0", Type::wifi), record("pdp_ip0", Type::cellular)},
         "pdp_ip0",
         Reason::activeInterfaceTypeMatch},
        {"fallback by priority then name",
         satisfied(std::nullopt, std::nullopt),
         {utun0, record("pdp_ip0", Type::cellular), record("en1", Type::wifi), en0},
         "en0",
         Reason::primaryUsableFallback},
        {"names compare as text",
         satisfied(std::nullopt, std::nullopt),
         {record("en2", Type::wifi), record("en10", Type::wifi)},
         "en10",
         Reason::primaryUsableFallback},
        {"only virtual candidates",
         satisfied(std::nullopt, std::nullopt),
         {record("utun2", Type::virtual_, true, true, false, true),
          record("ipsec0", Type::virtual_, true, true, false, true)},
         "ipsec0",
         Reason::primaryUsableFallback},
        {"typed virtual but not marked virtual wins over marked ones",
         satisfied(std::nullopt, std::nullopt),
         {record("aaa0", Type::virtual_, true, true, false, true), record("zzz0", Type::virtual_)},
         "zzz0",
         Reason::primaryUsableFallback},
        {"no match for an active type falls back",
         satisfied(std::nullopt, Type::ethernet),
         {record("wlan0", Type::wifi)},
         "wlan0",
         Reason::primaryUsableFallback},
    };
    const NetworkInterfaceSelector selector;
    for (const Case& c : cases) {
        const Result result = selector.selectInterface(c.path, c.statistics);
        EXPECT_EQ(result.kind(), c.expectedCase) << c.name;
        // Holds the selection to the row's name: present means something was selected, absent
        // means nothing was.
        EXPECT_EQ(result.isSelected(), c.expectedName.has_value()) << c.name;
        if (c.expectedName) {
            EXPECT_EQ(result.selectedStatistics()->name(), *c.expectedName) << c.name;
            EXPECT_EQ(result.reason(), c.expectedReason) << c.name;
        } else {
            EXPECT_EQ(result.selectedStatistics(), std::nullopt) << c.name;
        }
    }
}

TEST(NetworkInterfaceSelector, ResultsAndPriorities)
{
    EXPECT_EQ(Result::enumerationFailed("x"), Result::enumerationFailed("x"));
    EXPECT_NE(Result::enumerationFailed("x"), Result::enumerationFailed("y"));
    // The requested name is part of equality, and an absent name is different from a given one.
    EXPECT_NE(Result::noMatchingInterface(std::nullopt), Result::noMatchingInterface("en0"));
    EXPECT_NE(Result::noActivePath(), Result::noUsableInterfaces());
    EXPECT_EQ(Result::enumerationFailed("boom").text(), "boom");

    // Lower numbers are preferred. The virtual flag overrides the type: the same ethernet record
    // goes from 10 to 100 once it is set.
    EXPECT_EQ(NetworkInterfaceSelector::priority(record("a", Type::ethernet)), 10);
    EXPECT_EQ(
        NetworkInterfaceSelector::priority(record("a", Type::ethernet, true, true, false, true)),
        100);
    // The type alone gives 999 here; the record's loopback flag is left false.
    EXPECT_EQ(NetworkInterfaceSelector::priority(record("a", Type::loopback)), 999);
    EXPECT_EQ(rawValue(Reason::activeInterfaceTypeMatch), "activeInterfaceTypeMatch");

    // The caller's list is never reordered.
    std::vector<NetworkInterfaceStatistics> list{record("en1", Type::wifi),
                                                 record("en0", Type::wifi)};
    // The list starts as en1, en0, the reverse of the order by name, so sorting it in place would
    // make it differ from this copy.
    const auto copy = list;
    (void)NetworkInterfaceSelector().selectInterface(satisfied(std::nullopt, std::nullopt), list);
    EXPECT_EQ(list, copy);
}

// A named interface is taken whatever the path says, even down; without it, nothing.
TEST(NetworkInterfaceSelector, ARequestedInterfaceByItsName)
{
    const NetworkInterfaceSelector selector;
    // veth1 is down, not running and virtual, while wlan0 is usable. Only the request by name can
    // explain a choice of veth1.
    const std::vector<NetworkInterfaceStatistics> present{
        record("wlan0", Type::wifi), record("veth1", Type::virtual_, false, false, false, true)};
    for (const auto& path : {satisfied("wlan0", Type::wifi), NetworkPathState::unsatisfied()}) {
        const Result named = selector.selectInterface(path, present, "veth1");
        // Must stop the test on failure, because the next line dereferences the selected record.
        ASSERT_TRUE(named.isSelected());
        EXPECT_EQ(named.selectedStatistics()->name(), "veth1");
        EXPECT_EQ(named.reason(), Reason::requestedInterface);
        // An unknown name doesn't fall back to the usable wlan0. The result carries the name that
        // was asked for.
        EXPECT_EQ(selector.selectInterface(path, present, "eth9"),
                  Result::noMatchingInterface("eth9"));
    }
}
