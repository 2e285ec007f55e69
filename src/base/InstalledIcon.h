// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace nimbrel {

// Nimbrel's icons in the hicolor icon theme, where an installation put them: the full-colour
// one for menus and launchers, the monochrome one for panels, which desktops tint to match.
// Run from a build folder they are not installed, and a generic theme icon stands in, even where
// a package of Nimbrel put them in the data folders.
struct InstalledIcon {
    enum class Kind { application, symbolic };

    static constexpr const char* applicationName = "com.quorvane.Nimbrel";
    static constexpr const char* symbolicName = "com.quorvane.Nimbrel-symbolic";
    static constexpr const char* genericName = "network-transmit-receive";

    // The name to give the desktop.
    std::string name;
    // The icons folder that holds it, when that is not one the desktop searches: an installation
    // under a prefix of its own (<prefix>/share/icons, beside <prefix>/bin).
    std::optional<std::filesystem::path> themeDirectory;

    friend bool operator==(const InstalledIcon&, const InstalledIcon&) = default;

    // Looks beside `executable` first, then, for a program in a bin folder (an installed one), in
    // the data folders.
    static InstalledIcon find(Kind kind, const std::filesystem::path& executable,
                              const std::vector<std::filesystem::path>& dataDirectories);
    // For this process: its own program file, $XDG_DATA_HOME and $XDG_DATA_DIRS. Looked up once.
    static const InstalledIcon& current(Kind kind);
};

} // namespace nimbrel
