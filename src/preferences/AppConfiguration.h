// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AppPreferences.h"
#include "base/BuildInfo.h"

#include <string>
#include <string_view>

namespace nimbrel {

// The application's fixed facts.
struct AppConfiguration {
    AppConfiguration() = delete;

    static constexpr std::string_view appName = "Nimbrel";
    static constexpr std::string_view shortName = "MBL";
    static constexpr std::string_view organization = "Quorvane";
    static constexpr std::string_view bundleIdentifier = "nimbrel";
    static constexpr double defaultSamplingIntervalSeconds = 1.0;

    // Older, prefixed keys that the preference store reads when a primary key holds nothing:
    // one per preference, "nimbrel." and its name.
    struct PersistenceKeys {
        PersistenceKeys() = delete;
#define NIMBREL_PERSISTENCE_KEY(Type, field, Field, initial)                                       \
    static constexpr std::string_view field = "nimbrel." #field;
        NIMBREL_PREFERENCES(NIMBREL_PERSISTENCE_KEY)
#undef NIMBREL_PERSISTENCE_KEY
    };

    // Looked up in the build's information at every request, with fixed fallbacks.
    struct Version {
        Version() = delete;
        static constexpr std::string_view fallbackVersionString = "1.0.0";
        static constexpr std::string_view fallbackBuildNumber = "1";
        static constexpr std::string_view fallbackCopyright = "Copyright © 2026 Quorvane";

        static std::string versionString(const BuildInfo& info = BuildInfo::current());
        static std::string buildNumber(const BuildInfo& info = BuildInfo::current());
        static std::string copyright(const BuildInfo& info = BuildInfo::current());
    };
};

} // namespace nimbrel
