// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <vector>

namespace nimbrel {

// Where user and system configuration lives, by the XDG Base Directory rules.
struct XdgBaseDirectories {
    XdgBaseDirectories() = delete;

    // $XDG_CONFIG_HOME when it is an absolute path, otherwise ~/.config.
    static std::filesystem::path configHome();
    // The absolute entries of $XDG_CONFIG_DIRS, most important first; /etc/xdg when none.
    static std::vector<std::filesystem::path> configDirs();
    // $XDG_DATA_HOME when it is an absolute path, otherwise ~/.local/share.
    static std::filesystem::path dataHome();
    // The absolute entries of $XDG_DATA_DIRS, most important first; /usr/local/share and
    // /usr/share when none.
    static std::vector<std::filesystem::path> dataDirs();
    // $HOME, or the home directory in the password database when HOME is unset or relative.
    static std::filesystem::path home();
};

} // namespace nimbrel
