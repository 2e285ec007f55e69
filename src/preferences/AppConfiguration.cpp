// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppConfiguration.h"

namespace nimbrel {

// Answers from the given BuildInfo and uses the fixed text only when the field is absent; a field
// that is present but empty is returned empty.
std::string AppConfiguration::Version::versionString(const BuildInfo& info)
{
    return info.versionString.value_or(std::string(fallbackVersionString));
}

std::string AppConfiguration::Version::buildNumber(const BuildInfo& info)
{
    return info.buildNumber.value_or(std::string(fallbackBuildNumber));
}

std::string AppConfiguration::Version::copyright(const BuildInfo& info)
{
    return info.copyright.value_or(std::string(fallbackCopyright));
}

} // namespace nimbrel
