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
    // $HOME, or the home directory in the password database when HOME is unset or relative.
    static std::filesystem::path home();
};

} // namespace nimbrel
