// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "loginitems/linux/SystemLoginItemProvider.h"

#include "loginitems/LoginItemManager.h"
#include "base/linux/DesktopEntry.h"
#include "support/AsyncTesting.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryDirectory.h"
#include "support/TextFiles.h"

#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace nimbrel;
using nimbrel::testing::readText;
using nimbrel::testing::runEventLoopUntil;
using nimbrel::testing::runTask;
using nimbrel::testing::ScopedEnvironment;
using nimbrel::testing::TemporaryDirectory;
using nimbrel::testing::writeText;
using Status = LoginItemStatus;

namespace {

// Runs the startup entry provider against real files: each test registers, edits or removes an
// entry in a temporary folder and then reads back the status, the file's text, or both. The
// fixture points the XDG variables at that folder before a provider is made, so the user's own
// startup entries stay out of it. Entries the provider writes are also checked with
// desktop-file-validate, and the last fixture test goes through LoginItemManager and its stored
// preference. A separate table covers the parsing of Exec lines by itself.
void makeExecutable(const std::filesystem::path& file, const std::string& script = "#!/bin/sh\n")
{
    writeText(file, script);
    std::filesystem::permissions(file, std::filesystem::perms::owner_all);
}

// Empty when desktop-file-validate accepts the file, else what it said.
std::optional<std::string> validate(const std::filesystem::path& file)
{
    QProcess validator;
    // Merged so that one readAll call picks up errors and warnings alike.
    validator.setProcessChannelMode(QProcess::MergedChannels);
    validator.start(QStringLiteral("desktop-file-validate"),
                    {QString::fromStdString(file.string())});
    validator.waitForFinished(10000);
    const std::string output = validator.readAll().toStdString();
    // An exit code of 0 is not enough: a file that passes with a warning counts as rejected,
    // because the output must be empty too.
    if (validator.exitStatus() == QProcess::NormalExit && validator.exitCode() == 0 &&
        output.empty()) {
        return std::nullopt;
    }
    // A silent failure still returns some text, so it can't be mistaken for nullopt, which means
    // accepted.
    return output.empty() ? std::string("exit code ") + std::to_string(validator.exitCode())
                          : output;
}

// A user configuration folder and a system-wide one, both fresh.
class SystemLoginItemProviderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without the validator the tests can't judge an entry. On CI that is a failure, so the
        // checks can't vanish unnoticed; elsewhere it is a skip. Either way, the test body does
        // not run.
        if (QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate")).isEmpty()) {
            if (const char* ci = std::getenv("CI"); ci && std::string(ci) == "true") {
                FAIL() << "desktop-file-validate is missing (desktop-file-utils)";
            }
            GTEST_SKIP() << "desktop-file-validate is missing (make deps installs "
                            "desktop-file-utils)";
        }
    }

    std::filesystem::path program(const std::string& folderName = "bin")
    {
        // Calling this again with the same folder name writes the same file again, so a test can
        // use it more than once and get the same path.
        const auto path = root.path() / folderName / "nimbrel";
        makeExecutable(path);
        return path;
    }

    // Must match XDG_CONFIG_HOME as set below, plus the autostart folder and the file name the
    // provider uses.
    std::filesystem::path entry() const { return root.path() / "home/autostart/nimbrel.desktop"; }

    // Has to stay the first member: members are built in declaration order, and both variables
    // below take their values from its path.
    TemporaryDirectory root;
    ScopedEnvironment home{"XDG_CONFIG_HOME", (root.path() / "home").c_str()};
    // No file is put here by default, so unregistering removes the user's entry outright. A test
    // that wants a system-wide entry writes it itself.
    ScopedEnvironment system{"XDG_CONFIG_DIRS", (root.path() / "system").c_str()};
};

TEST_F(SystemLoginItemProviderTest, EachStatusFromTheEntry)
{
    const auto nimbrel = program();
    SystemLoginItemProvider provider(nimbrel);
    EXPECT_EQ(provider.status(), Status::notRegistered);

    provider.register_();
    EXPECT_EQ(provider.status(), Status::enabled);
    EXPECT_EQ(validate(entry()), std::nullopt);
    const std::string registered = readText(entry());
    // The loop below searches for this exact line. If it were missing, replace would get npos as
    // its position and throw.
    EXPECT_NE(registered.find("X-GNOME-Autostart-enabled=true\n"), std::string::npos);
    // The new autostart folder is private, as XDG asks.
    struct stat folder {};
    ASSERT_EQ(::stat(entry().parent_path().c_str(), &folder), 0);
    // The mask drops the file type bits that stat returns in the same field.
    EXPECT_EQ(folder.st_mode & 0777, 0700U);

    // A startup tool that copied a menu entry leaves a field code after the program.
    std::string withFieldCode = registered;
    const auto exec = withFieldCode.find("Exec=");
    withFieldCode.insert(withFieldCode.find('\n', exec), " %U");
    writeText(entry(), withFieldCode);
    EXPECT_EQ(provider.status(), Status::enabled) << withFieldCode;
    writeText(entry(), registered);

    // The desktop's startup settings switch it off in one of two ways.
    for (const char* switchedOff : {"Hidden=true\n", "X-GNOME-Autostart-enabled=false\n"}) {
        std::string edited = registered;
        // Each pass starts from a new copy of the registered text and swaps one line, so the two
        // ways of switching off are tested separately. With Hidden=true the GNOME key is gone
        // altogether.
        edited.replace(edited.find("X-GNOME-Autostart-enabled=true\n"),
                       std::string("X-GNOME-Autostart-enabled=true\n").size(), switchedOff);
        writeText(entry(), edited);
        EXPECT_EQ(provider.status(), Status::requiresApproval) << switchedOff;
    }

    // Writes a fresh, enabled entry over the one the loop left switched off, so the missing
    // program is what changes the status next.
    provider.register_();
    std::filesystem::remove(nimbrel);
    EXPECT_EQ(provider.status(), Status::notFound);
    // An entry that names no program at all is as good as one whose program has gone.
    writeText(entry(), "[Desktop Entry]\nType=Application\nName=Nimbrel\n");
    EXPECT_EQ(provider.status(), Status::notFound);

    provider.unregister();
    EXPECT_FALSE(std::filesystem::exists(entry()));
    EXPECT_EQ(provider.status(), Status::notRegistered);
    provider.unregister(); // nothing to remove is no error
}

TEST_F(SystemLoginItemProviderTest, UnregisteringHidesASystemWideEntry)
{
    SystemLoginItemProvider provider(program());
    // A user's file hides a system-wide one of the same name. Deleting the user's file would
    // therefore bring this entry back into force at login.
    writeText(root.path() / "system/autostart/nimbrel.desktop",
              "[Desktop Entry]\nType=Application\nName=Nimbrel\nExec=nimbrel\n");
    provider.register_();
    provider.unregister();
    // The user's file must remain as a mask here, whereas the previous test, with no system-wide
    // entry, expects it to be gone.
    ASSERT_TRUE(std::filesystem::exists(entry()));
    const auto keys = DesktopEntry::readGroup(readText(entry()));
    EXPECT_EQ(keys.at("Hidden"), "true");
    // Hidden=true alone doesn't settle the status: the mask left by unregister reads as
    // notRegistered, while a registered entry edited to carry the same key reads as
    // requiresApproval.
    EXPECT_EQ(provider.status(), Status::notRegistered);
    EXPECT_EQ(validate(entry()), std::nullopt);

    // Registering again replaces the mask.
    provider.register_();
    EXPECT_EQ(provider.status(), Status::enabled);
}

TEST_F(SystemLoginItemProviderTest, AwkwardPathsAreQuotedSoTheyReadBackExactly)
{
    // Each name holds characters that mean something to the shell, the Exec quoting or the file
    // format. A percent sign, for one, must be doubled in Exec, so percent%u%% has to be stored
    // there as percent%%u%%%%.
    const std::string names[] = {
        "with space",     "double\"quote", "single'quote",   "back\\slash",
        "dollar$HOME",    "back`tick`",    "percent%u%%",    "Zürich ✓",
        "semi;colon&amp", "tilde~ #hash",  "star*?(x)<y>|z",
    };
    for (const std::string& name : names) {
        const auto nimbrel = program(name);
        SystemLoginItemProvider provider(nimbrel);
        provider.register_();
        EXPECT_EQ(validate(entry()), std::nullopt) << name;
        const auto keys = DesktopEntry::readGroup(readText(entry()));
        // Exec is a command line with quoting and field codes, so it needs parseExec. TryExec is a
        // plain string value, for which unescapeString is enough.
        const auto arguments = DesktopEntry::parseExec(keys.at("Exec"));
        ASSERT_TRUE(arguments.has_value()) << name;
        // Exactly one argument is expected, so a space in the path must not split it.
        EXPECT_EQ(*arguments, std::vector<std::string>{nimbrel.string()}) << name;
        EXPECT_EQ(DesktopEntry::unescapeString(keys.at("TryExec")), nimbrel.string()) << name;
        EXPECT_EQ(provider.status(), Status::enabled) << name;
    }
}

TEST_F(SystemLoginItemProviderTest, APathThatWouldInjectALineIsRefused)
{
    // The first name would end its line and add a Hidden key of its own. The others hold a tab, a
    // bell, a carriage return, or a byte that is not valid UTF-8 by itself.
    const std::string names[] = {"line\nHidden=true", "tab\there", "bell\x07", "latin1 \xE9",
                                 "cr\rX=1"};
    for (const std::string& name : names) {
        SystemLoginItemProvider provider(root.path() / name / "nimbrel");
        EXPECT_THROW(provider.register_(), LoginItemError) << name;
        // The refusal has to come before anything is written, so not even a partial entry is left
        // behind.
        EXPECT_FALSE(std::filesystem::exists(entry())) << name;
    }
}

TEST_F(SystemLoginItemProviderTest, AnUnwritableFolderGivesAClearError)
{
    // A file where the autostart folder should be: no folder can be made (root or not).
    writeText(root.path() / "home/autostart", "not a folder");
    SystemLoginItemProvider provider(program());
    try {
        provider.register_();
        // FAIL records the failure and returns from the test; the handler below is for the
        // provider's own error.
        FAIL() << "register succeeded";
    } catch (const LoginItemError& error) {
        EXPECT_NE(std::string(error.what()).find("Could not write the startup entry"),
                  std::string::npos)
            << error.what();
        EXPECT_NE(std::string(error.what()).find("autostart"), std::string::npos) << error.what();
    }
}

TEST_F(SystemLoginItemProviderTest, OpensTheStartupToolOrElseTheFolder)
{
    // A stand-in startup tool that leaves a mark, started for real.
    const auto tools = root.path() / "tools";
    const auto mark = root.path() / "started";
    makeExecutable(tools / "xfce4-session-settings",
                   "#!/bin/sh\necho \"$@\" > '" + mark.string() + "'\n");
    {
        ScopedEnvironment path{"PATH", tools.c_str()};
        // The provider is a temporary, gone at the end of this statement, so the started tool has
        // to get by without it.
        SystemLoginItemProvider(program()).openSystemSettingsLoginItems();
    }
    // The tool runs as its own process and may not have written its mark yet, hence the wait.
    EXPECT_TRUE(runEventLoopUntil([&] { return std::filesystem::exists(mark); }));

    // No tool: the autostart folder, created if need be, goes to xdg-open as one argument.
    std::vector<std::pair<std::string, std::vector<std::string>>> launched;
    // Nothing is ever put in this folder, so the search for a startup tool comes up empty.
    ScopedEnvironment path{"PATH", (root.path() / "empty").c_str()};
    // This launcher takes the place of a real start: it notes the program and its arguments and
    // reports success, so no file manager opens.
    SystemLoginItemProvider provider(
        program(), [&](const std::string& program, const std::vector<std::string>& arguments) {
            launched.emplace_back(program, arguments);
            return true;
        });
    provider.openSystemSettingsLoginItems();
    ASSERT_EQ(launched.size(), 1U);
    EXPECT_EQ(launched[0].first, "xdg-open");
    EXPECT_EQ(launched[0].second, std::vector<std::string>{entry().parent_path().string()});
    // Nothing was registered in this test, so the folder exists because the call above made it.
    EXPECT_TRUE(std::filesystem::is_directory(entry().parent_path()));
}

// As the settings window will drive it: the toggle creates and removes a real, valid entry.
TEST_F(SystemLoginItemProviderTest, TheManagerTogglesARealEntry)
{
    auto store = std::make_shared<PreferencesStore>(
        std::make_shared<UserDefaults>(root.path() / "home/nimbrel/preferences.json"));
    LoginItemManager manager(std::make_shared<SystemLoginItemProvider>(program()), store);
    runTask(manager.setEnabled(true));
    EXPECT_EQ(manager.status.get(), Status::enabled);
    EXPECT_EQ(validate(entry()), std::nullopt);
    EXPECT_TRUE(store->getLaunchAtLogin());

    // The desktop's startup settings switch the entry off.
    writeText(entry(), readText(entry()) + "Hidden=true\n");
    // The file was changed without the manager's help, so it is told to look again. The stored
    // preference must then follow the entry and turn false.
    manager.refreshStatus();
    EXPECT_EQ(manager.status.get(), Status::requiresApproval);
    EXPECT_FALSE(store->getLaunchAtLogin());

    // Turning off must also work from requiresApproval, and it removes the switched-off file.
    runTask(manager.setEnabled(false));
    EXPECT_EQ(manager.status.get(), Status::notRegistered);
    EXPECT_FALSE(std::filesystem::exists(entry()));
}

TEST(DesktopEntry, ExecParsingFollowsTheSpecification)
{
    struct Case {
        const char* exec;
        std::optional<std::vector<std::string>> arguments;
    };
    // Backslashes are undone twice, first as a string value and then inside the quotes: four in
    // the file become two, then one. In the last case the first pass leaves \n, which is no valid
    // escape within quotes, so the whole line is refused with nullopt.
    const Case cases[] = {
        {"nimbrel", std::vector<std::string>{"nimbrel"}},
        {"  /usr/bin/nimbrel   --flag ", std::vector<std::string>{"/usr/bin/nimbrel", "--flag"}},
        {R"("/opt/my apps/nimbrel")", std::vector<std::string>{"/opt/my apps/nimbrel"}},
        {R"("/a/\\"q\\"")", std::vector<std::string>{"/a/\"q\""}},
        {R"("/a/\\\\b")", std::vector<std::string>{"/a/\\b"}},
        {R"("/a/\\$x\\`y\\`")", std::vector<std::string>{"/a/$x`y`"}},
        {"\"/a/100%%\"", std::vector<std::string>{"/a/100%"}},
        // A field code is a whole argument of its own; at login it expands to nothing.
        {"nimbrel %u", std::vector<std::string>{"nimbrel"}},
        {R"("/usr/bin/nimbrel" %U --x %i)", std::vector<std::string>{"/usr/bin/nimbrel", "--x"}},
        {"nimbrel%U", std::nullopt},
        {"\"/a/%U\"", std::nullopt},
        {"nimbrel %z", std::nullopt},
        {R"("/unterminated)", std::nullopt},
        {R"("/a/\\n")", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DesktopEntry::parseExec(c.exec), c.arguments) << c.exec;
    }
}

} // namespace
