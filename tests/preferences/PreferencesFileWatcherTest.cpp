// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "preferences/PreferencesFileWatcher.h"

#include "PreferencesTestSupport.h"
#include "support/AsyncTesting.h"

#include <gtest/gtest.h>

using namespace nimbrel;
using nimbrel::testing::DefaultsFixture;
using nimbrel::testing::runEventLoopUntil;

namespace {

// Checks that a watcher reports changes to the preferences file made through another store, and
// stays quiet when the record is the same. Each test opens one store inside a Follower, then
// alters the file through a second store or directly on disk. The watcher's callback appends each
// reported record to a list while the event loop runs, so the tests have to run the loop before
// they look at the list.
AppPreferences manualUpload()
{
    AppPreferences preferences;
    preferences.displayMode = DisplayMode::singleDirectionManual;
    preferences.manualDirection = NetworkDirection::upload;
    return preferences;
}

// Two stores over one file stand for two Nimbrel processes: one saves, the other follows.
struct Follower {
    explicit Follower(const DefaultsFixture& fixture)
        : store(std::make_shared<PreferencesStore>(fixture.open())),
          watcher(
              store, [this](const AppPreferences& preferences) { seen.push_back(preferences); },
              nullptr, std::chrono::milliseconds(10))
    {
        QObject::connect(&watcher, &PreferencesFileWatcher::reread, [this] { ++rereads; });
    }

    std::shared_ptr<PreferencesStore> store;
    std::vector<AppPreferences> seen;
    int rereads = 0;
    // Declared last because its callback writes to seen: members are built in this order and
    // destroyed in reverse, so the list outlives the watcher.
    PreferencesFileWatcher watcher;
};

TEST(PreferencesFileWatcher, FollowsWhatAnotherProcessSaves)
{
    DefaultsFixture fixture;
    PreferencesStore(fixture.open()).savePreferencesNow(AppPreferences::defaults());
    Follower follower(fixture);

    PreferencesStore(fixture.open()).savePreferencesNow(manualUpload());
    ASSERT_TRUE(runEventLoopUntil([&] { return !follower.seen.empty(); }));
    EXPECT_EQ(follower.seen.back(), manualUpload());
    EXPECT_EQ(follower.store->loadPreferencesNow(), manualUpload());

    // Back to the defaults by removing the file altogether.
    std::filesystem::remove(fixture.file);
    // The count must reach two: the save gave the first record, the removal the second.
    ASSERT_TRUE(runEventLoopUntil([&] { return follower.seen.size() == 2; }));
    EXPECT_EQ(follower.seen.back(), AppPreferences::defaults());
}

TEST(PreferencesFileWatcher, NoticesTheFirstSaveBeforeTheFolderExists)
{
    DefaultsFixture fixture;
    ASSERT_FALSE(std::filesystem::exists(fixture.file.parent_path()));
    Follower follower(fixture);

    PreferencesStore(fixture.open()).savePreferencesNow(manualUpload());
    ASSERT_TRUE(runEventLoopUntil([&] { return !follower.seen.empty(); }));
    EXPECT_EQ(follower.seen.back(), manualUpload());
}

TEST(PreferencesFileWatcher, SavingTheSameValuesOrUnrelatedFilesIsNoChange)
{
    DefaultsFixture fixture;
    PreferencesStore(fixture.open()).savePreferencesNow(manualUpload());
    Follower follower(fixture);

    PreferencesStore(fixture.open()).savePreferencesNow(manualUpload());
    fixture.writeRaw(fixture.readRaw()); // rewritten in place, same contents
    std::ofstream(fixture.file.parent_path() / "notes.txt") << "unrelated";
    ASSERT_TRUE(runEventLoopUntil([&] { return follower.rereads > 0; }));
    EXPECT_TRUE(follower.seen.empty());
}

// As at a fresh start: the broken file is kept aside and the defaults apply.
TEST(PreferencesFileWatcher, AnInvalidFileIsSetAsideAndTheDefaultsApply)
{
    DefaultsFixture fixture;
    PreferencesStore(fixture.open()).savePreferencesNow(manualUpload());
    Follower follower(fixture);

    fixture.writeRaw("{ not json");
    ASSERT_TRUE(runEventLoopUntil([&] { return !follower.seen.empty(); }));
    // Read again after the file was set aside: still the defaults, not told twice.
    ASSERT_TRUE(runEventLoopUntil([&] { return follower.rereads >= 2; }));
    EXPECT_EQ(follower.seen, std::vector<AppPreferences>{AppPreferences::defaults()});
    EXPECT_FALSE(std::filesystem::exists(fixture.file));
    int setAside = 0;
    for (const auto& entry : std::filesystem::directory_iterator(fixture.file.parent_path())) {
        setAside += entry.path().filename().string().starts_with("preferences.json.invalid-");
    }
    EXPECT_EQ(setAside, 1);
}

} // namespace

// What this process saved itself is what it already has: no change to tell. What another then
// saves is, even when it is what this process had before.
TEST(PreferencesFileWatcher, ItsOwnSavesAreNoChange)
{
    DefaultsFixture fixture;
    PreferencesStore(fixture.open()).savePreferencesNow(AppPreferences::defaults());
    Follower follower(fixture);

    follower.store->savePreferencesNow(manualUpload());
    ASSERT_TRUE(runEventLoopUntil([&] { return follower.rereads > 0; }));
    EXPECT_TRUE(follower.seen.empty());

    PreferencesStore(fixture.open()).savePreferencesNow(AppPreferences::defaults());
    ASSERT_TRUE(runEventLoopUntil([&] { return !follower.seen.empty(); }));
    EXPECT_EQ(follower.seen, std::vector<AppPreferences>{AppPreferences::defaults()});
}
