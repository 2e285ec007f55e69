// SPDX-FileCopyrightText: 2027 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
// Putting Nimbrel's own panel widget among the user's, with real folders in a temporary data
// home and data folder.
#include "menubar/linux/PanelWidgetInstaller.h"

#include "support/TemporaryDirectory.h"
#include "support/TextFiles.h"

#include <gtest/gtest.h>

using namespace nimbrel;
using Desktop = PanelWidgetInstaller::Desktop;
using nimbrel::testing::readText;
using nimbrel::testing::TemporaryDirectory;
using nimbrel::testing::writeText;

namespace {

class PanelWidgetInstallerTest : public ::testing::Test {
protected:
    PanelWidgetInstallerTest()
    {
        writeText(built / "metadata.json", R"({"uuid": "nimbrel@quorvane.com"})");
        writeText(built / "extension.js", "// this build's\n");
    }

    PanelWidgetInstaller installer(const std::filesystem::path& from) const
    {
        return {Desktop::gnome, from, home, {system}};
    }

    TemporaryDirectory folder;
    std::filesystem::path built = folder.path() / "build/gnome-shell/modules/nimbrel@quorvane.com";
    std::filesystem::path home = folder.path() / "home/.local/share";
    std::filesystem::path system = folder.path() / "usr/share";
    std::filesystem::path userCopy = home / "gnome-shell/extensions/nimbrel@quorvane.com";
};

TEST(PanelWidgetInstaller, TheDesktopIsReadFromTheSessionsList)
{
    const std::vector<std::pair<const char*, Desktop>> cases{
        {"GNOME", Desktop::gnome},
        {"ubuntu:GNOME", Desktop::gnome},
        {"GNOME-Classic:GNOME", Desktop::gnome},
        {"KDE", Desktop::plasma},
        {"XFCE", Desktop::other},
        {"X-Cinnamon", Desktop::other},
        {"", Desktop::other},
        {"GNOMEX", Desktop::other}};
    for (const auto& [list, desktop] : cases) {
        EXPECT_EQ(PanelWidgetInstaller::desktopOf(list), desktop) << list;
    }
    EXPECT_EQ(PanelWidgetInstaller::widgetFolder(Desktop::plasma),
              std::filesystem::path("plasma/plasmoids/com.quorvane.nimbrel"));
}

// A first copy, then a newer build's: the user's folder holds the build's files and nothing of
// the earlier copy, with nothing left beside it.
TEST_F(PanelWidgetInstallerTest, InstallsTheBuildsWidgetAndReplacesAnEarlierCopyWhole)
{
    ASSERT_TRUE(installer(built).canInstall());
    EXPECT_FALSE(installer(built).installedCopy());
    ASSERT_EQ(installer(built).install(), std::nullopt);
    EXPECT_EQ(readText(userCopy / "extension.js"), "// this build's\n");
    EXPECT_EQ(installer(built).installedCopy(), userCopy);

    writeText(userCopy / "stale.js", "// an older build's\n");
    writeText(built / "extension.js", "// a newer build's\n");
    ASSERT_EQ(installer(built).install(), std::nullopt);
    EXPECT_EQ(readText(userCopy / "extension.js"), "// a newer build's\n");
    EXPECT_FALSE(std::filesystem::exists(userCopy / "stale.js"));
    std::vector<std::filesystem::path> beside;
    for (const auto& entry : std::filesystem::directory_iterator(userCopy.parent_path())) {
        beside.push_back(entry.path().filename());
    }
    EXPECT_EQ(beside, std::vector<std::filesystem::path>{"nimbrel@quorvane.com"});
}

// The desktop finds the user's copy before the system's; an installed program has no build to
// copy from.
TEST_F(PanelWidgetInstallerTest, FindsTheCopyTheDesktopLoads)
{
    const auto systemCopy = system / "gnome-shell/extensions/nimbrel@quorvane.com";
    writeText(systemCopy / "metadata.json", "{}");
    EXPECT_EQ(installer({}).installedCopy(), systemCopy);
    EXPECT_FALSE(installer({}).canInstall());
    EXPECT_NE(installer({}).install(), std::nullopt);
    writeText(userCopy / "metadata.json", "{}");
    EXPECT_EQ(installer({}).installedCopy(), userCopy);
}

// Where the user's folder cannot be made, the installer says so, and the earlier copy stays.
TEST_F(PanelWidgetInstallerTest, AFolderThatCannotBeWrittenIsAnErrorThatKeepsTheEarlierCopy)
{
    writeText(home / "gnome-shell", "a file where the folder should be");
    const auto problem = installer(built).install();
    ASSERT_TRUE(problem);
    EXPECT_NE(problem->find("could not"), std::string::npos) << *problem;

    std::filesystem::remove(home / "gnome-shell");
    ASSERT_EQ(installer(built).install(), std::nullopt);
    // A build whose widget has gone (cleaned) copies nothing over the copy installed.
    std::filesystem::remove_all(built);
    EXPECT_NE(installer(built).install(), std::nullopt);
    EXPECT_EQ(readText(userCopy / "extension.js"), "// this build's\n");
}

} // namespace
