// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "preferences/AppConfiguration.h"

#include "base/AppLogger.h"

#include <gtest/gtest.h>

using namespace nimbrel;
using Version = AppConfiguration::Version;

// Compares the constants with literal texts, so a changed name or persistence key shows up here
// and cannot slip through unnoticed.
TEST(AppConfiguration, Constants)
{
    EXPECT_EQ(AppConfiguration::appName, "Nimbrel");
    EXPECT_EQ(AppConfiguration::bundleIdentifier, "nimbrel");
    EXPECT_EQ(AppConfiguration::defaultSamplingIntervalSeconds, 1.0);
    EXPECT_EQ(AppConfiguration::PersistenceKeys::singleDirectionArrowStyle,
              "nimbrel.singleDirectionArrowStyle");
}

TEST(AppConfiguration, VersionTextsComeFromTheBuildWithFallbacks)
{
    const BuildInfo empty{};
    EXPECT_EQ(Version::versionString(empty), "1.0.0");
    EXPECT_EQ(Version::buildNumber(empty), "1");
    EXPECT_FALSE(Version::copyright(empty).empty());

    // Texts that are present must be passed on unchanged; the fourth one is not looked at here.
    const BuildInfo stamped{"2.3.4", "57", "Copyright © Someone", "x86_64"};
    EXPECT_EQ(Version::versionString(stamped), "2.3.4");
    EXPECT_EQ(Version::buildNumber(stamped), "57");
    EXPECT_EQ(Version::copyright(stamped), "Copyright © Someone");

    // This build stamps its own project version.
    EXPECT_EQ(BuildInfo::current().versionString, EXPECTED_VERSION);
    // Without an argument the version comes from the running build. EXPECTED_VERSION is a macro
    // that the build must define for this test.
    EXPECT_EQ(Version::versionString(), EXPECTED_VERSION);
}

TEST(AppLogger, ChannelsAreQtCategoriesUnderNimbrel)
{
    EXPECT_STREQ(AppLogger::lifecycle().categoryName(), "nimbrel.lifecycle");
    EXPECT_STREQ(AppLogger::network().categoryName(), "nimbrel.network");
    EXPECT_STREQ(AppLogger::settings().categoryName(), "nimbrel.settings");
    EXPECT_STREQ(AppLogger::menuBar().categoryName(), "nimbrel.menubar");
    // Info messages are on and debug messages off, without any logging rules set by the test.
    EXPECT_TRUE(AppLogger::network().isInfoEnabled());
    EXPECT_FALSE(AppLogger::network().isDebugEnabled());
    // Comparing addresses shows that repeated calls hand out the same category object and not a
    // new one each time.
    EXPECT_EQ(&AppLogger::settings(), &AppLogger::settings());
}
