// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

namespace nimbrel {

// What the build stamped into the program. An entry the build left empty is absent.
struct BuildInfo {
    std::optional<std::string> versionString;
    std::optional<std::string> buildNumber;
    std::optional<std::string> copyright;
    // The processor architecture the program was built for, such as "x86_64".
    std::optional<std::string> architecture;

    static const BuildInfo& current();
};

} // namespace nimbrel
