// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "network/NetworkPathState.h"

#include <unordered_set>

#include <gtest/gtest.h>

using namespace nimbrel;
using Status = NetworkPathState::ConnectivityStatus;
using Type = NetworkInterface::InterfaceType;

// Checks the path state as a plain value: its ready-made constants and the properties derived from
// them, its equality and hash, and its JSON form. The constants serve as input to the encoding
// test too, so changing one of them also affects the JSON expected there. The tests only read them
// and share nothing else.
TEST(NetworkPathState, ConstantsAndDerivedProperties)
{
    const auto& none = NetworkPathState::unsatisfied();
    EXPECT_FALSE(none.isConnected());
    EXPECT_FALSE(none.hasWiFi() || none.hasEthernet() || none.hasCellular());
    EXPECT_TRUE(none.availableInterfaces().empty());
    EXPECT_EQ(none.activeInterfaceName(), std::nullopt);

    const auto& wifi = NetworkPathState::satisfiedWiFi();
    EXPECT_TRUE(wifi.isConnected());
    EXPECT_TRUE(wifi.hasWiFi());
    EXPECT_FALSE(wifi.hasEthernet());
    EXPECT_EQ(wifi.activeInterfaceName(), "en0");
    EXPECT_EQ(wifi.availableInterfaces().front(), NetworkInterface("en0", 1, Type::wifi));

    EXPECT_TRUE(NetworkPathState::satisfiedEthernet().hasEthernet());
    EXPECT_EQ(NetworkPathState::satisfiedEthernet().activeInterfaceName(), "en1");
    EXPECT_FALSE(NetworkPathState::requiresConnection().isConnected());

    // Fixes both the set of statuses and their order.
    EXPECT_EQ(allCases<Status>(),
              (std::array{Status::satisfied, Status::unsatisfied, Status::requiresConnection}));
    // Raw values are matched by case: the capital letter alone makes this unknown, and the lookup
    // returns nothing instead of throwing.
    EXPECT_EQ(fromRawValue<Status>("Satisfied"), std::nullopt);
}

TEST(NetworkPathState, EqualityCoversEveryField)
{
    const NetworkInterface eth("eth0", 2, Type::ethernet);
    const NetworkPathState base(Status::satisfied, {eth}, {Type::ethernet, Type::wifi}, "eth0",
                                Type::ethernet);
    // Each variant departs from the base in one respect. The first only swaps the two available
    // types, so their order counts; the next two each set one of the trailing flags, which the
    // base leaves at their defaults.
    const NetworkPathState variants[] = {
        NetworkPathState(Status::satisfied, {eth}, {Type::wifi, Type::ethernet}, "eth0",
                         Type::ethernet),
        NetworkPathState(Status::satisfied, {eth}, {Type::ethernet, Type::wifi}, "eth0",
                         Type::ethernet, false, true),
        NetworkPathState(Status::satisfied, {eth}, {Type::ethernet, Type::wifi}, "eth0",
                         Type::ethernet, true, false),
        NetworkPathState(Status::unsatisfied, {eth}, {Type::ethernet, Type::wifi}, "eth0",
                         Type::ethernet),
        NetworkPathState(Status::satisfied, {}, {Type::ethernet, Type::wifi}, "eth0",
                         Type::ethernet),
        NetworkPathState(Status::satisfied, {eth}, {Type::ethernet, Type::wifi}, std::nullopt,
                         Type::ethernet),
        NetworkPathState(Status::satisfied, {eth}, {Type::ethernet, Type::wifi}, "eth0",
                         std::nullopt),
    };
    std::unordered_set<NetworkPathState> set{base};
    for (const auto& variant : variants) {
        EXPECT_NE(variant, base);
        set.insert(variant);
    }
    // Seven variants and the base make 8. This also requires the variants to differ from one
    // another, which the comparison with the base can't show.
    EXPECT_EQ(set.size(), std::size(variants) + 1);
    // The flags left out here must default to the constant's values.
    EXPECT_EQ(NetworkPathState(Status::unsatisfied, {}, {}, std::nullopt, std::nullopt),
              NetworkPathState::unsatisfied());
}

TEST(NetworkPathState, KeyedEncoding)
{
    const Json none = NetworkPathState::unsatisfied();
    // The active name and type are absent, so their keys are left out, not written as null.
    // Reading it back must accept that.
    EXPECT_EQ(none.dump(),
              R"({"status":"unsatisfied","availableInterfaces":[],"availableInterfaceTypes":[],)"
              R"("isExpensive":false,"isConstrained":false})");
    EXPECT_EQ(none.get<NetworkPathState>(), NetworkPathState::unsatisfied());

    const Json wifi = NetworkPathState::satisfiedWiFi();
    EXPECT_EQ(wifi["activeInterfaceName"], "en0");
    EXPECT_EQ(wifi["activeInterfaceType"], "wifi");
    EXPECT_EQ(wifi.get<NetworkPathState>(), NetworkPathState::satisfiedWiFi());

    using Kind = DecodingError::Kind;
    // An absent replacement means the key is removed.
    struct Case {
        const char* key;
        std::optional<Json> replacement;
        Kind kind;
    };
    // The kind depends on the damage: an unknown word of the right JSON type is corrupted data, a
    // string in place of an array is a type mismatch, and a removed key is not found. The last row
    // shows that decoding demands the flag, although the constructor has a default for it.
    for (const Case& c :
         {Case{"status", Json("Satisfied"), Kind::dataCorrupted},
          Case{"status", std::nullopt, Kind::keyNotFound},
          Case{"availableInterfaceTypes", Json::array({"wireless"}), Kind::dataCorrupted},
          Case{"availableInterfaces", Json("en0"), Kind::typeMismatch},
          Case{"isConstrained", std::nullopt, Kind::keyNotFound}}) {
        // A fresh copy for each row, so only one key is damaged at a time.
        Json json = wifi;
        if (c.replacement) {
            json[c.key] = *c.replacement;
        } else {
            json.erase(c.key);
        }
        try {
            (void)json.get<NetworkPathState>();
            // Reached only if decoding didn't throw.
            ADD_FAILURE() << c.key << ": decoded";
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), c.kind) << c.key;
        }
    }
}
