// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "PreferencesTestSupport.h"
#include "preferences/PreferencesStore.h"

#include <fcntl.h>
#include <random>
#include <signal.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace nimbrel;
using nimbrel::testing::DefaultsFixture;

namespace {

AppPreferences otherRecord()
{
    return {DisplayMode::singleDirectionAutomatic, BothDirectionsStyle::withoutArrows,
            NetworkDirection::upload, SingleDirectionArrowStyle::withoutArrows, true};
}

// Starts the save loop and returns once it has saved at least once.
pid_t startSaving(const std::filesystem::path& file)
{
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) {
        return -1;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(ready[1], STDOUT_FILENO);
        ::execl(PREFERENCES_SAVE_LOOP, PREFERENCES_SAVE_LOOP, file.c_str(), nullptr);
        ::_exit(127);
    }
    ::close(ready[1]);
    char byte = 0;
    const ssize_t count = ::read(ready[0], &byte, 1);
    ::close(ready[0]);
    return count == 1 ? child : -1;
}

} // namespace

// A process killed at any moment while saving leaves the old record or the new one on disk:
// never a torn file, never a mixture of the two records.
TEST(PreferencesCrash, KilledWhileSavingLeavesAWholeRecord)
{
    DefaultsFixture fixture;
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> delayMicroseconds(0, 15'000);
    constexpr int rounds = 150;

    for (int round = 0; round < rounds; ++round) {
        const pid_t child = startSaving(fixture.file);
        ASSERT_GT(child, 0) << "the save loop did not start";
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the save loop ended by itself in round " << round;

        ::testing::internal::CaptureStderr();
        const AppPreferences loaded = PreferencesStore(fixture.open()).loadPreferencesNow();
        const std::string complaints = ::testing::internal::GetCapturedStderr();
        ASSERT_TRUE(loaded == AppPreferences::defaults() || loaded == otherRecord())
            << "round " << round << " loaded a mixture: " << Json(loaded).dump();
        ASSERT_EQ(complaints, "") << "round " << round;
    }
    // Only the preferences file and, at most, temporaries of killed writers remain.
    for (const auto& entry : std::filesystem::directory_iterator(fixture.file.parent_path())) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "preferences.json" || name.starts_with(".preferences.json.tmp-"))
            << name;
    }
}

// Two processes that each change their own key, at the same time and many times over: neither
// undoes the other's changes, and no key goes missing.
TEST(PreferencesProcesses, TwoWritersOfDifferentKeysLoseNothing)
{
    DefaultsFixture fixture;
    fixture.writeRaw(R"({"launchAtLogin": true})");
    constexpr int rounds = 300;
    int start[2];
    ASSERT_EQ(::pipe2(start, O_CLOEXEC), 0);
    std::vector<pid_t> writers;
    for (const char* key : {"first", "second"}) {
        const pid_t child = ::fork();
        if (child == 0) {
            ::dup2(start[0], STDIN_FILENO);
            const std::string count = std::to_string(rounds);
            ::execl(PREFERENCES_KEY_WRITER, PREFERENCES_KEY_WRITER, fixture.file.c_str(), key,
                    count.c_str(), nullptr);
            ::_exit(127);
        }
        ASSERT_GT(child, 0);
        writers.push_back(child);
    }
    ::close(start[0]);
    ASSERT_EQ(::write(start[1], "!!", 2), 2); // one byte for each writer
    ::close(start[1]);
    for (const pid_t writer : writers) {
        int status = 0;
        ASSERT_EQ(::waitpid(writer, &status, 0), writer);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    const Json stored = fixture.readJson();
    EXPECT_EQ(stored.value("first", 0), rounds) << stored.dump();
    EXPECT_EQ(stored.value("second", 0), rounds) << stored.dump();
    EXPECT_EQ(stored.value("launchAtLogin", false), true) << "a key neither process changed";
}
