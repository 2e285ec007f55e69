// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/InstalledIcon.h"

#include <fstream>

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace nimbrel;
using Kind = InstalledIcon::Kind;

namespace {

// Lays out small installations in a scratch folder and checks which icon name and theme folder the
// search returns for each. The files are created once and shared by all the cases, which differ in
// the kind asked for, the program's path and the data folders searched.
void createFile(const std::filesystem::path& file)
{
    // An output stream creates a file but not its folders, so these have to come first.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "<svg/>";
}

} // namespace

TEST(InstalledIcon, FoundBesideTheProgramThenInTheDataFoldersElseTheGenericOne)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const std::filesystem::path root = scratch.path().toStdString();
    // An installation under a prefix of its own, with both icons.
    const auto prefix = root / "opt";
    createFile(prefix / "share/icons/hicolor/scalable/apps/com.quorvane.Nimbrel.svg");
    createFile(prefix / "share/icons/hicolor/symbolic/apps/com.quorvane.Nimbrel-symbolic.svg");
    // A data folder the desktop searches, with only the full-colour one.
    const auto system = root / "usr/share";
    createFile(system / "icons/hicolor/scalable/apps/com.quorvane.Nimbrel.svg");
    // A program run from a build folder.
    const auto built = root / "build/src/app/nimbrel";

    struct Case {
        const char* name;
        Kind kind;
        std::filesystem::path executable;
        std::vector<std::filesystem::path> dataDirectories;
        InstalledIcon expected;
    };
    // A theme folder is expected only where the desktop would not look by itself: the first case
    // returns the prefix's share/icons, while the second lists that share folder, trailing slash
    // and all, and returns none. The build folder case gets the generic icon although a data
    // folder holds the real one. The case after it asks for the symbolic icon where only the
    // full-colour one exists, and that is no substitute.
    const std::vector<Case> cases{
        {"under its own prefix",
         Kind::symbolic,
         prefix / "bin/nimbrel",
         {system},
         {"com.quorvane.Nimbrel-symbolic", prefix / "share/icons"}},
        {"under a prefix the desktop searches",
         Kind::application,
         prefix / "bin/nimbrel",
         {root / "elsewhere", prefix / "share/"},
         {"com.quorvane.Nimbrel", std::nullopt}},
        {"in a data folder",
         Kind::application,
         root / "usr/local/bin/nimbrel",
         {root / "elsewhere", system},
         {"com.quorvane.Nimbrel", std::nullopt}},
        {"installed, but the program runs from a build folder",
         Kind::application,
         built,
         {root / "elsewhere", system},
         {"network-transmit-receive", std::nullopt}},
        {"nowhere",
         Kind::symbolic,
         root / "usr/local/bin/nimbrel",
         {system},
         {"network-transmit-receive", std::nullopt}},
        {"unknown program", Kind::symbolic, {}, {}, {"network-transmit-receive", std::nullopt}},
    };
    for (const Case& c : cases) {
        // Adds the case's name to a failure, which would otherwise show only the differing values.
        SCOPED_TRACE(c.name);
        const InstalledIcon found = InstalledIcon::find(c.kind, c.executable, c.dataDirectories);
        EXPECT_EQ(found.name, c.expected.name);
        EXPECT_EQ(found.themeDirectory, c.expected.themeDirectory);
    }
}
