// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "PreferencesTestSupport.h"
#include "base/AtomicFile.h"
#include "base/XdgBaseDirectories.h"
#include "support/ScopedEnvironment.h"

#include <cstdlib>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

using namespace nimbrel;
using nimbrel::testing::DefaultsFixture;
using nimbrel::testing::ScopedEnvironment;

namespace {

// Gives bare file names in sorted order, because a directory iterator promises no order and the
// callers compare with an exact list or take front() and back(). A missing folder throws, which
// fails the calling test.
std::vector<std::filesystem::path> filesIn(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        files.push_back(entry.path().filename());
    }
    // A name sorts before any longer name that begins with it, so "preferences.json" comes ahead
    // of "preferences.json.invalid-…". Tests that expect both can take the set-aside file from
    // back().
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

TEST(UserDefaults, KeepsJsonTypesAndKeysItDoesNotKnow)
{
    DefaultsFixture fixture;
    fixture.writeRaw(R"({"futureSetting": {"nested": [1, 2.5, null]}, "count": 3})");
    {
        // The scope drops the only pointer to the store, so the checks below look at what reached
        // the disk and not at values held in memory.
        const auto defaults = fixture.open();
        EXPECT_EQ(defaults->object("count"), Json(3));
        // A number is not turned into text: the 3 that object() returns as JSON reads as no string
        // at all.
        EXPECT_EQ(defaults->string("count"), std::nullopt);
        defaults->set("displayMode", "bothDirections");
        defaults->set("flag", true);
        defaults->remove("count");
    }
    const Json stored = fixture.readJson();
    // Comparing parsed JSON ignores spacing and key order, but still tells whether 2.5 or the null
    // changed on the way through a save.
    EXPECT_EQ(stored["futureSetting"], Json::parse(R"({"nested": [1, 2.5, null]})"));
    EXPECT_EQ(stored["displayMode"], "bothDirections");
    EXPECT_EQ(stored["flag"], true);
    EXPECT_FALSE(stored.contains("count"));

    // No temporary files are left behind.
    EXPECT_EQ(filesIn(fixture.file.parent_path()),
              std::vector<std::filesystem::path>{"preferences.json"});
}

TEST(UserDefaults, CreatesAPrivateFolderAndFile)
{
    DefaultsFixture fixture;
    // Nothing has created the "nimbrel" folder yet, since writeRaw() was not called. Both modes
    // checked below therefore come from this one save.
    fixture.open()->set("launchAtLogin", false);
    struct stat info {};
    ASSERT_EQ(::stat(fixture.file.c_str(), &info), 0);
    // st_mode also holds the file type, so the mask leaves just the permission bits to compare.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(fixture.file.parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(UserDefaults, BooleanReading)
{
    struct Case {
        Json value;
        bool expected;
    };
    // Numbers are true unless zero, and 0.25 shows that they are not cut to an integer first. Text
    // goes by its first character after leading blanks: Y, T or a digit from 1 to 9 in these rows.
    // So "9lives" is true, while "01" is false because its first digit is 0. Null, arrays and
    // objects are false, even an array that holds true.
    const Case cases[] = {
        {true, true},
        {false, false},
        {1, true},
        {-3, true},
        {0, false},
        {0.0, false},
        {0.25, true},
        {"YES", true},
        {"yes", true},
        {"  true", true},
        {"T", true},
        {"1", true},
        {"9lives", true},
        {"0", false},
        {"01", false},
        {"no", false},
        {"false", false},
        {"", false},
        {"   ", false},
        {"x", false},
        {nullptr, false},
        {Json::array({true}), false},
        {Json::object(), false},
    };
    DefaultsFixture fixture;
    const auto defaults = fixture.open();
    for (const Case& c : cases) {
        defaults->set("key", c.value);
        EXPECT_EQ(defaults->boolean("key"), c.expected) << c.value.dump();
    }
    EXPECT_FALSE(defaults->boolean("missing"));
}

// A file we cannot use is moved aside, never deleted or overwritten, with one line that says so.
TEST(UserDefaults, SetsAsideAFileThatIsNotAJsonObject)
{
    struct Case {
        const char* name;
        std::string contents;
    };
    // The padding alone is as long as the limit, so the 15 bytes of JSON around it take the file
    // over. 1e400 and -1e999 are valid JSON grammar but lie outside a double's range of about
    // ±1.8e308. The "negative one" row also has a good displayMode, which must be given up with
    // the rest of the file. The 100 000 brackets would exhaust the stack of a parser that recurses
    // without a limit.
    const Case cases[] = {
        {"garbage", "garbage"},
        {"truncated", R"({"displayMode": "bothDir)"},
        {"empty", ""},
        {"not UTF-8", "{\"displayMode\": \"\xff\xfe\"}"},
        {"an array", R"(["displayMode"])"},
        {"a number", "42"},
        {"too large", "{\"padding\": \"" + std::string(UserDefaults::maximumFileSize, 'x') + "\"}"},
        {"a number beyond a double", R"({"x": 1e400})"},
        {"a negative one", R"({"displayMode": "bothDirections", "x": -1e999})"},
        {"nested 100 000 deep",
         "{\"displayMode\": " + std::string(100'000, '[') + std::string(100'000, ']') + "}"},
    };
    for (const Case& c : cases) {
        DefaultsFixture fixture;
        fixture.writeRaw(c.contents);

        ::testing::internal::CaptureStderr();
        // Loading happens inside open(), so the capture wraps this call alone and the line count
        // below includes no output from later saves.
        const auto defaults = fixture.open();
        const std::string printed = ::testing::internal::GetCapturedStderr();

        EXPECT_EQ(defaults->object("displayMode"), std::nullopt) << c.name;
        EXPECT_FALSE(std::filesystem::exists(fixture.file)) << c.name;
        const auto files = filesIn(fixture.file.parent_path());
        // This must stop the test on failure, because front() on an empty vector is undefined.
        ASSERT_EQ(files.size(), 1u) << c.name;
        const auto aside = fixture.file.parent_path() / files.front();
        EXPECT_TRUE(files.front().string().starts_with("preferences.json.invalid-")) << c.name;
        std::ifstream in(aside, std::ios::binary);
        // The empty braces make the end-of-stream iterator, so the whole file is compared byte for
        // byte, including the bytes that are not UTF-8.
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.contents) << c.name;

        EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << c.name << ": " << printed;
        EXPECT_NE(printed.find("nimbrel.settings"), std::string::npos) << printed;
        EXPECT_NE(printed.find(aside.string()), std::string::npos) << printed;

        // The program carries on, and its next save starts a fresh file.
        defaults->set("displayMode", "bothDirections");
        EXPECT_EQ(fixture.readJson()["displayMode"], "bothDirections");
        // The two are the fresh file and the one set aside, which the save must leave in place.
        EXPECT_EQ(filesIn(fixture.file.parent_path()).size(), 2u);
    }
}

// A folder or a FIFO where the file belongs is set aside too (reading a FIFO must not hang), and
// saving works again: the choice made next outlasts a restart.
TEST(UserDefaults, SetsAsideWhatIsNotAFileAndSavesAgain)
{
    for (const bool folder : {true, false}) {
        const char* name = folder ? "a folder" : "a FIFO";
        DefaultsFixture fixture;
        std::filesystem::create_directories(fixture.file.parent_path());
        if (folder) {
            std::filesystem::create_directory(fixture.file);
        } else {
            // No process opens the other end, so an ordinary blocking open for reading would wait
            // forever and the test would never finish.
            ASSERT_EQ(::mkfifo(fixture.file.c_str(), 0600), 0);
        }
        ::testing::internal::CaptureStderr();
        auto defaults = fixture.open();
        const std::string printed = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(printed.find("is not a regular file"), std::string::npos) << name << printed;
        const auto files = filesIn(fixture.file.parent_path());
        ASSERT_EQ(files.size(), 1u) << name;
        EXPECT_TRUE(files.front().string().starts_with("preferences.json.invalid-")) << name;

        defaults->set("displayMode", "singleDirectionManual");
        // The new store is built from the path alone, so the value checked next can only have come
        // from the disk.
        defaults = fixture.open();
        EXPECT_EQ(defaults->string("displayMode"), "singleDirectionManual") << name;
        EXPECT_TRUE(std::filesystem::is_regular_file(fixture.file)) << name;
    }
}

// One value nested too deep costs only its own key: the others stay in use and are written
// anew at once, and the file as it was is kept aside.
TEST(UserDefaults, AValueNestedTooDeepIsDroppedWithItsKeyAlone)
{
    DefaultsFixture fixture;
    // The brackets make "deep" 42 levels deep, counting the outer object, its own object and 40
    // arrays. "other" reaches level 4 and must survive, so the limit has to lie between the two.
    const std::string original = R"({"displayMode": "singleDirectionManual", "deep": {"a": )" +
                                 std::string(40, '[') + std::string(40, ']') +
                                 R"(}, "other": {"kept": [1, [2]]}})";
    fixture.writeRaw(original);
    ::testing::internal::CaptureStderr();
    const auto defaults = fixture.open();
    const std::string printed = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(defaults->string("displayMode"), "singleDirectionManual");
    EXPECT_EQ(defaults->object("deep"), std::nullopt);
    EXPECT_EQ(defaults->object("other"), Json::parse(R"({"kept": [1, [2]]})"));
    // No set() has run in this test, so the file without "deep" was written by the load itself.
    EXPECT_EQ(
        fixture.readJson(),
        Json::parse(R"({"displayMode": "singleDirectionManual", "other": {"kept": [1, [2]]}})"));
    const auto files = filesIn(fixture.file.parent_path());
    ASSERT_EQ(files.size(), 2u);
    // The set-aside copy sorts last and must hold the original text, with the dropped value still
    // in it.
    std::ifstream in(fixture.file.parent_path() / files.back(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), original);
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
    EXPECT_NE(printed.find("\"deep\""), std::string::npos) << printed;
    EXPECT_NE(printed.find("keeping its other keys"), std::string::npos) << printed;
}

TEST(UserDefaults, TwoBrokenFilesInTheSameSecondAreBothKept)
{
    DefaultsFixture fixture;
    // The first open() moves this file away and saves nothing, so the next writeRaw() creates a
    // new one. If both were set aside under the same name, the second would replace the first and
    // the count would be 1.
    fixture.writeRaw("first");
    (void)fixture.open();
    fixture.writeRaw("second");
    (void)fixture.open();
    EXPECT_EQ(filesIn(fixture.file.parent_path()).size(), 2u);
}

TEST(UserDefaults, AFailedWriteKeepsTheChangeInMemoryAndSaysWhy)
{
    DefaultsFixture fixture;
    fixture.writeRaw("{}");
    // A regular file where the folder should be: no write can succeed, even as root.
    UserDefaults defaults(fixture.file / "preferences.json");
    ::testing::internal::CaptureStderr();
    // The capture starts after the constructor, so the message checked below belongs to this save.
    defaults.set("displayMode", "singleDirectionManual");
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(defaults.string("displayMode"), "singleDirectionManual");
    EXPECT_NE(printed.find("Cannot save the preferences"), std::string::npos) << printed;
    EXPECT_EQ(fixture.readRaw(), "{}");
}

TEST(UserDefaults, ABatchWritesOnceAtItsEnd)
{
    DefaultsFixture fixture;
    const auto defaults = fixture.open();
    {
        const auto batch = defaults->batch();
        defaults->set("a", 1);
        {
            // The end of an inner batch must not write: only the outermost one saves. The file did
            // not exist before, so its mere presence after this block would reveal an early write.
            const auto inner = defaults->batch();
            defaults->set("b", 2);
        }
        EXPECT_FALSE(std::filesystem::exists(fixture.file)) << "written before the batch ended";
        // Reads see values that are still waiting to be written.
        EXPECT_EQ(defaults->object("b"), Json(2));
    }
    EXPECT_EQ(fixture.readJson(), Json::parse(R"({"a": 1, "b": 2})"));
}

TEST(UserDefaults, WritersInSeveralThreadsLoseNothing)
{
    DefaultsFixture fixture;
    const auto defaults = fixture.open();
    std::vector<std::jthread> threads;
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop changes it while the threads run. Keys such as
        // "thread2.17" are distinct, so 4 threads of 25 writes must leave 100 keys.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 25; ++i) {
                defaults->set("thread" + std::to_string(t) + "." + std::to_string(i), i);
            }
        });
    }
    // Destroying a jthread joins it, so every write has finished before the file is read. A save
    // made from a copy that lacked another thread's key could leave fewer than 100.
    threads.clear();
    EXPECT_EQ(fixture.readJson().size(), 100u);
}

TEST(AtomicFile, RemovesOnlyStaleTemporaries)
{
    DefaultsFixture fixture;
    fixture.writeRaw("{}");
    const auto folder = fixture.file.parent_path();
    const auto stale = folder / (AtomicFile::temporaryPrefix(fixture.file) + "old");
    const auto fresh = folder / (AtomicFile::temporaryPrefix(fixture.file) + "new");
    const auto unrelated = folder / "notes.txt";
    for (const auto& path : {stale, fresh, unrelated}) {
        std::ofstream(path) << "x";
    }
    // The age is set after the contents are written, since writing would renew it. Name and
    // content match the fresh file's pattern, so age alone decides; a recent temporary may belong
    // to a save still under way.
    std::filesystem::last_write_time(stale, std::filesystem::file_time_type::clock::now() -
                                                std::chrono::hours(2));
    (void)fixture.open();
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_TRUE(std::filesystem::exists(fresh));
    EXPECT_TRUE(std::filesystem::exists(unrelated));
}

TEST(AtomicFile, ReportsWhyAWriteFailed)
{
    DefaultsFixture fixture;
    fixture.writeRaw("{}");
    // A regular file where a folder should be cannot be written through, even by root.
    const auto error = AtomicFile::write(fixture.file / "child.json", "{}", 0600, 0700);
    // Stops here if no error came back, because the next line dereferences the optional.
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find(fixture.file.string()), std::string::npos) << *error;
    EXPECT_EQ(fixture.readRaw(), "{}");
}

TEST(XdgBaseDirectories, ConfigHomeFollowsTheBaseDirectoryRules)
{
    {
        ScopedEnvironment config("XDG_CONFIG_HOME", "/tmp/custom-config");
        EXPECT_EQ(XdgBaseDirectories::configHome(), "/tmp/custom-config");
        EXPECT_EQ(UserDefaults::standardFilePath(), "/tmp/custom-config/nimbrel/preferences.json");
    }
    ScopedEnvironment home("HOME", "/home/someone");
    // A relative path, an empty value and null all fall back to .config under HOME. The cast gives
    // the list one element type; a bare nullptr would keep it from being deduced.
    for (const char* ignored : {"relative/path", "", static_cast<const char*>(nullptr)}) {
        ScopedEnvironment config("XDG_CONFIG_HOME", ignored);
        EXPECT_EQ(XdgBaseDirectories::configHome(), "/home/someone/.config");
    }
    {
        // The relative entry is skipped without losing the ones around it, and the order of the
        // others is kept.
        ScopedEnvironment dirs("XDG_CONFIG_DIRS", "/etc/one:relative:/etc/two");
        EXPECT_EQ(XdgBaseDirectories::configDirs(),
                  (std::vector<std::filesystem::path>{"/etc/one", "/etc/two"}));
    }
    ScopedEnvironment noDirs("XDG_CONFIG_DIRS", nullptr);
    EXPECT_EQ(XdgBaseDirectories::configDirs(), std::vector<std::filesystem::path>{"/etc/xdg"});
}
