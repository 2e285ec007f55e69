// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "preferences/PreferencesStore.h"

#include "PreferencesTestSupport.h"
#include "preferences/InMemoryPreferencesStore.h"

#include <QCoroTask>
#include <gtest/gtest.h>

using namespace nimbrel;
using nimbrel::testing::DefaultsFixture;

namespace {

// Each of the five fields given here differs from its default, so a field lost on the way to the
// file or back shows up as an inequality. The other fields keep their defaults.
const AppPreferences custom{DisplayMode::singleDirectionManual, BothDirectionsStyle::combinedArrows,
                            NetworkDirection::upload, SingleDirectionArrowStyle::withoutArrows,
                            true};

} // namespace

// Loading from a missing file must not create it: an absent key is not a bad value, so there is
// nothing to repair.
TEST(PreferencesStore, EmptyDefaultsLoadTheDefaultsAndWriteNothing)
{
    DefaultsFixture fixture;
    PreferencesStore store(fixture.open());
    EXPECT_EQ(store.loadPreferencesNow(), AppPreferences::defaults());
    EXPECT_FALSE(std::filesystem::exists(fixture.file));
}

// Each fixture.open() stands for a new process over the same file, so what the later stores load
// has to come from disk and not from the memory of the store that saved it.
TEST(PreferencesStore, SaveThenLoadSurvivesARestart)
{
    DefaultsFixture fixture;
    PreferencesStore(fixture.open()).savePreferencesNow(custom);

    const Json stored = fixture.readJson();
    for (const auto* key : {"displayMode", "bothDirectionsStyle", "manualDirection",
                            "singleDirectionArrowStyle", "launchAtLogin"}) {
        EXPECT_TRUE(stored.contains(key)) << key;
    }
    EXPECT_EQ(stored["manualDirection"], "upload");
    EXPECT_EQ(stored["launchAtLogin"], true);

    PreferencesStore restarted(fixture.open());
    EXPECT_EQ(restarted.loadPreferencesNow(), custom);
    restarted.resetToDefaults();
    // The reset is checked through another newly opened store, which shows that it reached the
    // file.
    EXPECT_EQ(PreferencesStore(fixture.open()).loadPreferencesNow(), AppPreferences::defaults());
}

// Each row: what the file holds before the load, the field that results, and what the file
// holds afterwards under the primary key (absent: the key stays missing).
TEST(PreferencesStore, ReadingRepairsBadPrimaryValuesOnly)
{
    // `expected` is the whole record, so a row also proves that a bad value under one key leaves
    // the other preferences at their defaults.
    struct Case {
        const char* name;
        const char* stored;
        const char* key;
        Json expectedAfter; // null: the key must be missing afterwards
        AppPreferences expected;
    };
    AppPreferences manual;
    manual.displayMode = DisplayMode::singleDirectionManual;
    AppPreferences launching;
    launching.launchAtLogin = true;

    // Three outcomes are covered. An unusable primary value is overwritten with the default, a
    // usable one stays as written, and a fallback is read but never copied to the primary key. For
    // launchAtLogin, a stored 2 loads as true and remains 2, while the text "true" is replaced by
    // false. The fallback is read more leniently: there " yes" counts as true. The long interface
    // name has 16 characters, one more than Linux allows.
    const Case cases[] = {
        {"a number under displayMode", R"({"displayMode": 3})", "displayMode", "bothDirections",
         AppPreferences::defaults()},
        {"another letter case", R"({"bothDirectionsStyle": "CombinedArrows"})",
         "bothDirectionsStyle", "separateSpeeds", AppPreferences::defaults()},
        {"an array", R"({"manualDirection": ["upload"]})", "manualDirection", "download",
         AppPreferences::defaults()},
        {"null", R"({"singleDirectionArrowStyle": null})", "singleDirectionArrowStyle", "withArrow",
         AppPreferences::defaults()},
        {"fallback honoured, nothing written",
         R"({"nimbrel.displayMode": "singleDirectionManual"})", "displayMode", nullptr, manual},
        {"unknown fallback ignored, nothing written", R"({"nimbrel.manualDirection": "sideways"})",
         "manualDirection", nullptr, AppPreferences::defaults()},
        {"fallback of another type ignored", R"({"nimbrel.displayMode": 1})", "displayMode",
         nullptr, AppPreferences::defaults()},
        {"primary wins over fallback",
         R"({"displayMode": "bothDirections", "nimbrel.displayMode": "singleDirectionManual"})",
         "displayMode", "bothDirections", AppPreferences::defaults()},
        {"a number under launchAtLogin reads as its truth", R"({"launchAtLogin": 2})",
         "launchAtLogin", 2, launching},
        {"zero under launchAtLogin", R"({"launchAtLogin": 0.0})", "launchAtLogin", 0.0,
         AppPreferences::defaults()},
        {"text under launchAtLogin is repaired", R"({"launchAtLogin": "true"})", "launchAtLogin",
         false, AppPreferences::defaults()},
        {"launchAtLogin fallback uses the boolean reading", R"({"nimbrel.launchAtLogin": " yes"})",
         "launchAtLogin", nullptr, launching},
        {"launchAtLogin fallback, false text", R"({"nimbrel.launchAtLogin": "0"})", "launchAtLogin",
         nullptr, AppPreferences::defaults()},
        {"a unit that is neither", R"({"speedUnit": "nibbles"})", "speedUnit", "bytes",
         AppPreferences::defaults()},
        {"a path for an interface", R"({"measuredInterface": "../eth0"})", "measuredInterface", "",
         AppPreferences::defaults()},
        {"an interface name too long for the kernel",
         R"({"measuredInterface": "enp0s31f6-abcdef"})", "measuredInterface", "",
         AppPreferences::defaults()},
        {"a number for an interface", R"({"measuredInterface": 2})", "measuredInterface", "",
         AppPreferences::defaults()},
    };
    for (const Case& c : cases) {
        // A new fixture for each row, so that no repair or fallback key from an earlier row can
        // affect this one.
        DefaultsFixture fixture;
        fixture.writeRaw(c.stored);
        // Taken before the load, because the load itself may rewrite the file.
        const Json before = fixture.readJson();

        EXPECT_EQ(PreferencesStore(fixture.open()).loadPreferencesNow(), c.expected) << c.name;

        Json after = fixture.readJson();
        if (c.expectedAfter.is_null()) {
            EXPECT_FALSE(after.contains(c.key)) << c.name;
            EXPECT_EQ(after, before) << c.name << ": nothing may be written";
        } else {
            // If the key were missing, the subscript would yield null, which cannot equal the
            // non-null value expected in this branch.
            EXPECT_EQ(after[c.key], c.expectedAfter) << c.name;
        }
        // Fallback keys are never touched.
        for (auto& [key, value] : before.items()) {
            if (key.starts_with("nimbrel.")) {
                EXPECT_EQ(after[key], value) << c.name;
            }
        }
    }
}

// Renaming a primary key does not rename its fallback: with "direction.v2" as the key, the old
// value is still found under "nimbrel.manualDirection".
TEST(PreferencesStore, OtherKeysStillFallBackToTheFixedPrefixedKeys)
{
    DefaultsFixture fixture;
    fixture.writeRaw(R"({"nimbrel.manualDirection": "upload"})");
    PreferencesStore::Keys keys;
    keys.manualDirection = "direction.v2";
    EXPECT_NE(keys, PreferencesStore::Keys::defaults());

    PreferencesStore store(fixture.open(), keys);
    EXPECT_EQ(store.getManualDirection(), NetworkDirection::upload);
    // Once set, the primary key wins. The fallback still says upload, so reading download shows
    // which of the two was used.
    store.setManualDirection(NetworkDirection::download);
    EXPECT_EQ(store.getManualDirection(), NetworkDirection::download);
    const Json stored = fixture.readJson();
    EXPECT_EQ(stored["direction.v2"], "download");
    EXPECT_FALSE(stored.contains("manualDirection"));
    EXPECT_EQ(stored["nimbrel.manualDirection"], "upload");
}

// Both stores hold the same defaults object, so a change through one is visible through the other
// without reopening the file.
TEST(PreferencesStore, StoresOverTheSameDefaultsShareEveryChange)
{
    DefaultsFixture fixture;
    const auto defaults = fixture.open();
    PreferencesStore first(defaults);
    PreferencesStore second(defaults);
    first.setLaunchAtLogin(true);
    EXPECT_TRUE(second.getLaunchAtLogin());
    second.savePreferencesNow(custom);
    EXPECT_EQ(first.loadPreferencesNow(), custom);
}

TEST(PreferencesStore, AsynchronousInterface)
{
    DefaultsFixture fixture;
    PreferencesStore store(fixture.open());
    // Called through the base interface, as code that knows only PreferencesStoring would. waitFor
    // blocks until the task has finished, so the load cannot overtake the save.
    PreferencesStoring& storing = store;
    QCoro::waitFor(storing.savePreferences(custom));
    EXPECT_EQ(QCoro::waitFor(storing.loadPreferences()), custom);
    EXPECT_EQ(PreferencesStore(fixture.open()).loadPreferencesNow(), custom);
}

// Without an argument the store starts from the defaults; with one it starts from that record. A
// save replaces the record held.
TEST(InMemoryPreferencesStore, HoldsWhatWasSaved)
{
    InMemoryPreferencesStore defaults;
    EXPECT_EQ(QCoro::waitFor(defaults.loadPreferences()), AppPreferences::defaults());

    InMemoryPreferencesStore store(custom);
    EXPECT_EQ(QCoro::waitFor(store.loadPreferences()), custom);
    QCoro::waitFor(store.savePreferences(AppPreferences::defaults()));
    EXPECT_EQ(QCoro::waitFor(store.loadPreferences()), AppPreferences::defaults());
}

// A save is five single-key steps, so concurrent saves may interleave field by field; what must
// hold is that nothing is lost on the way to disk: the file ends up agreeing with memory.
TEST(PreferencesStore, ConcurrentSavesAndLoads)
{
    DefaultsFixture fixture;
    const auto defaults = fixture.open();
    std::vector<std::jthread> threads;
    for (int t = 0; t < 4; ++t) {
        // Even-numbered threads save the defaults and odd-numbered ones save custom, 200 saves in
        // all, through separate stores over one shared object. The thread number is captured by
        // value because the loop goes on changing its variable.
        threads.emplace_back([&, t] {
            PreferencesStore store(defaults);
            for (int i = 0; i < 50; ++i) {
                store.savePreferencesNow(t % 2 ? custom : AppPreferences::defaults());
                (void)store.loadPreferencesNow();
            }
        });
    }
    // Destroying a jthread joins it, so every save has finished before the comparison below.
    // Without this the two loads could see different moments.
    threads.clear();
    const AppPreferences inMemory = PreferencesStore(defaults).loadPreferencesNow();
    // Compared with memory and not with either saved record, since a mixture of the two is a valid
    // result here.
    EXPECT_EQ(PreferencesStore(fixture.open()).loadPreferencesNow(), inMemory);
}

namespace {

// A value of the preference's type other than its default.
template <typename T>
T otherThan(T value)
{
    // The branch is chosen at compile time from the field's type. Each result must be a value the
    // store accepts, or the load would repair it and the test would fail.
    if constexpr (std::is_same_v<T, bool>) {
        return !value;
    } else if constexpr (std::is_same_v<T, std::string>) {
        return value.empty() ? "wlan0" : "";
    } else if constexpr (requires { T::maximum; }) {
        // A count goes up by one, so 1 becomes 2, and a count at its maximum wraps to its minimum
        // to stay within bounds.
        return T::clamped(value.value() == T::maximum ? T::minimum : value.value() + 1);
    } else {
        // Takes the next case and wraps from the last to the first: bothDirections, at index 0,
        // gives singleDirectionManual. This relies on the cases being numbered from zero in
        // allCases order, and on there being at least two.
        return allCases<T>()[(static_cast<std::size_t>(value) + 1) % allCases<T>().size()];
    }
}

} // namespace

// Walks the preference table, so a preference added there is tested without a new row here. The
// generic lambda is instantiated for each field type, which is why otherThan has to handle them
// all.
TEST(PreferencesStore, EveryPreferenceOfTheTableIsStoredUnderItsNameAndRepaired)
{
    DefaultsFixture fixture;
    PreferencesStore store(fixture.open());
    forEachPreference([&](const auto& preference) {
        const std::string name(preference.name);
        AppPreferences changed;
        // Starting from the defaults, exactly one field is changed through its member pointer. A
        // value stored under the wrong name or loaded into the wrong field therefore fails.
        changed.*preference.field = otherThan(changed.*preference.field);
        store.savePreferencesNow(changed);
        EXPECT_EQ(fixture.readJson().at(name), Json(changed).at(name)) << name;
        EXPECT_EQ(PreferencesStore(fixture.open()).loadPreferencesNow(), changed) << name;

        // No preference is stored as an array, so this one value is bad for every type in the
        // table. It is written through separately opened defaults, and the store that reads it is
        // opened afterwards so that it sees the change.
        fixture.open()->set(name, Json::array());
        PreferencesStore reread(fixture.open());
        EXPECT_EQ(reread.loadPreferencesNow(), AppPreferences::defaults()) << name;
        EXPECT_EQ(fixture.readJson().at(name), Json(AppPreferences::defaults()).at(name))
            << name << " is repaired in the file";
    });
}

// A count is kept only as a whole number within its bounds; anything else is a hand edit the
// store repairs to the default.
TEST(PreferencesStore, CountsOutsideTheirBoundsAreRepaired)
{
    struct Case {
        Json stored;
        int expected;
    };
    // Being whole is not enough: 15.0 is stored as a floating-point number and is refused, as are
    // text and booleans. The bounds show in 1 and 28 being kept while 0 and 29 are not. The last
    // two values do not fit a 32-bit int, and the final one exceeds even a signed 64-bit integer.
    const Case cases[] = {
        {Json(28), 28},       {Json(1), 1},
        {Json(0), 1},         {Json(29), 1},
        {Json(-3), 1},        {Json(15.0), 1},
        {Json("15"), 1},      {Json(true), 1},
        {Json(1LL << 40), 1}, {Json(18446744073709551615ULL), 1},
    };
    for (const auto& [stored, expected] : cases) {
        DefaultsFixture fixture;
        fixture.open()->set("usageMonthStartDay", stored);
        // Reading this single preference is enough to trigger the repair; no full load is needed.
        EXPECT_EQ(PreferencesStore(fixture.open()).getUsageMonthStartDay().value(), expected)
            << stored.dump();
        // The default is 1 as well, so the returned number cannot tell a repaired value from one
        // merely ignored. The file can: a stored 29 must have become 1. A stored 1 is left out
        // because it needs no repair.
        if (expected == 1 && stored != Json(1)) {
            EXPECT_EQ(fixture.readJson().at("usageMonthStartDay"), Json(1)) << stored.dump();
        }
    }
}
