// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "preferences/AppPreferences.h"

#include <unordered_set>

#include <gtest/gtest.h>

using namespace nimbrel;

// Pins two things: allCases lists the cases in exactly this order, and fromRawValue accepts only
// the exact text of a case. The order matters beyond display, because otherThan in the store tests
// uses a case's number as an index into allCases.
TEST(PreferenceChoices, RawTextsAreExact)
{
    EXPECT_EQ(allCases<DisplayMode>(),
              (std::array{DisplayMode::bothDirections, DisplayMode::singleDirectionManual,
                          DisplayMode::singleDirectionAutomatic}));
    EXPECT_EQ(allCases<BothDirectionsStyle>(),
              (std::array{BothDirectionsStyle::separateSpeeds, BothDirectionsStyle::combinedArrows,
                          BothDirectionsStyle::withoutArrows}));
    EXPECT_EQ(allCases<SingleDirectionArrowStyle>(),
              (std::array{SingleDirectionArrowStyle::withArrow,
                          SingleDirectionArrowStyle::withoutArrows}));

    // Near misses of the valid text "bothDirections": a capital, a trailing space, a leading
    // space, nothing at all and a digit. None may be trimmed, case-folded or read as a number.
    for (const auto* text : {"BothDirections", "bothDirections ", " bothDirections", "", "0"}) {
        EXPECT_EQ(fromRawValue<DisplayMode>(text), std::nullopt) << '"' << text << '"';
    }
    // The single-direction style's first case is singular; its plural names no case there.
    EXPECT_EQ(fromRawValue<SingleDirectionArrowStyle>("withArrows"), std::nullopt);
    // Two styles share the text "withoutArrows", so the type asked for decides which case it
    // names.
    EXPECT_EQ(fromRawValue<SingleDirectionArrowStyle>("withoutArrows"),
              SingleDirectionArrowStyle::withoutArrows);
    EXPECT_EQ(fromRawValue<BothDirectionsStyle>("withoutArrows"),
              BothDirectionsStyle::withoutArrows);
}

TEST(AppPreferences, DefaultsEqualityAndHashing)
{
    EXPECT_EQ(AppPreferences{}, AppPreferences::defaults());
    EXPECT_EQ(AppPreferences::defaults().displayMode, DisplayMode::bothDirections);
    EXPECT_FALSE(AppPreferences::defaults().launchAtLogin);

    // Differs from the defaults in the direction alone, while the display mode still shows both.
    // The direction must count in equality even when the mode is not manual.
    AppPreferences upload;
    upload.manualDirection = NetworkDirection::upload;
    EXPECT_NE(upload, AppPreferences::defaults());
    AppPreferences uploadManual = upload;
    uploadManual.displayMode = DisplayMode::singleDirectionManual;
    AppPreferences downloadManual = uploadManual;
    downloadManual.manualDirection = NetworkDirection::download;
    EXPECT_NE(uploadManual, downloadManual);

    // Five records go in and the first two are equal, so four remain. This needs equal records to
    // hash alike; a collision between different ones would not change the size.
    const std::unordered_set<AppPreferences> set{AppPreferences{}, AppPreferences::defaults(),
                                                 upload, uploadManual, downloadManual};
    EXPECT_EQ(set.size(), 4u);
}

TEST(AppPreferences, EncodesEveryKeyInFieldOrder)
{
    // Comparing the dumped text also fixes the order of the keys, so a new, renamed or moved field
    // has to be changed here too.
    EXPECT_EQ(Json(AppPreferences::defaults()).dump(),
              R"({"displayMode":"bothDirections","bothDirectionsStyle":"separateSpeeds",)"
              R"("manualDirection":"download","singleDirectionArrowStyle":"withArrow",)"
              R"("launchAtLogin":false,"speedUnit":"bytes","measuredInterface":"",)"
              R"("panelPresentation":"automatic","steadyPanelWidth":true,)"
              R"("allowanceWarnings":false,"monthlyAllowance":50,"usageMonthStartDay":1,)"
              R"("countOnlyMeteredConnections":false,"speedGraphInIcon":false})");

    // The values are positional and follow the field order. Fields after the interface name are
    // left out and keep their defaults.
    const AppPreferences custom{DisplayMode::singleDirectionAutomatic,
                                BothDirectionsStyle::withoutArrows,
                                NetworkDirection::upload,
                                SingleDirectionArrowStyle::withoutArrows,
                                true,
                                DataUnit::bits,
                                "wlp2s0"};
    EXPECT_EQ(Json(custom).get<AppPreferences>(), custom);
    // Strict decoding refuses a name the kernel would not take.
    Json bad = Json(custom);
    bad["measuredInterface"] = "../wlp2s0";
    EXPECT_THROW((void)bad.get<AppPreferences>(), DecodingError);
}

// Decoding a record throws on the first bad value, unlike PreferencesStore, which repairs such
// values to the default.
TEST(AppPreferences, DecodingIsStrict)
{
    using Kind = DecodingError::Kind;
    // Each case changes one key of this complete record, so the error can only be about that key.
    const Json valid = AppPreferences::defaults();
    struct Case {
        const char* name;
        const char* key;
        // A JSON null is a replacement, not an absence: the key stays and gives typeMismatch,
        // where a removed key gives keyNotFound.
        std::optional<Json> replacement; // absent: remove the key
        Kind kind;
    };
    // The kind depends on how far a value gets: a missing key is keyNotFound, the wrong JSON type
    // is typeMismatch, and the right type with an impossible value is dataCorrupted. For the month
    // start, 2.5 fails on type, while 31 is a whole number and fails on range.
    const Case cases[] = {
        {"missing launchAtLogin does not mean false", "launchAtLogin", std::nullopt,
         Kind::keyNotFound},
        {"missing display mode", "displayMode", std::nullopt, Kind::keyNotFound},
        {"text for a boolean", "launchAtLogin", Json("false"), Kind::typeMismatch},
        {"number for a boolean", "launchAtLogin", Json(0), Kind::typeMismatch},
        {"number for a choice", "bothDirectionsStyle", Json(1), Kind::typeMismatch},
        {"unknown choice", "manualDirection", Json("Upload"), Kind::dataCorrupted},
        {"the other style's plural", "singleDirectionArrowStyle", Json("withArrows"),
         Kind::dataCorrupted},
        {"null", "displayMode", Json(nullptr), Kind::typeMismatch},
        {"a month start no month has", "usageMonthStartDay", Json(31), Kind::dataCorrupted},
        {"no allowance at all", "monthlyAllowance", Json(0), Kind::dataCorrupted},
        {"a fraction for a count", "usageMonthStartDay", Json(2.5), Kind::typeMismatch},
    };
    for (const Case& c : cases) {
        Json json = valid;
        if (c.replacement) {
            json[c.key] = *c.replacement;
        } else {
            json.erase(c.key);
        }
        try {
            (void)json.get<AppPreferences>();
            // Reached only when decoding accepted the bad record. ADD_FAILURE does not throw, so
            // the remaining cases still run.
            ADD_FAILURE() << c.name << ": decoded";
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), c.kind) << c.name;
            EXPECT_EQ(error.key(), c.key) << c.name;
        }
    }
    // The record itself has the wrong type here, so only the kind is checked and no key is
    // expected.
    try {
        (void)Json::array().get<AppPreferences>();
        ADD_FAILURE() << "an array decoded";
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.kind(), Kind::typeMismatch);
    }
}
