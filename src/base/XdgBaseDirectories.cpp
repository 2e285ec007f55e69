// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "XdgBaseDirectories.h"

#include <cstdlib>
#include <pwd.h>
#include <string_view>
#include <unistd.h>

namespace nimbrel {

namespace {
// Works out the XDG folders from environment variables, with a fixed fallback for each. Single
// folders and lists go through separate helpers that drop relative paths, so an unset variable and
// an unusable one look alike to the callers: an empty result. The per-user folders fall back on
// the home directory, which itself falls back on the password database and then on the root.
// Nothing is cached, so each call reads the environment afresh.
std::filesystem::path absoluteFromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    // An empty value fails here too, since its first character is the terminator.
    if (value && value[0] == '/') {
        return value;
    }
    return {};
}

// A colon-separated list of folders; relative entries are invalid and ignored.
std::vector<std::filesystem::path> absoluteEntries(const char* name)
{
    std::vector<std::filesystem::path> directories;
    if (const char* value = std::getenv(name)) {
        std::string_view rest(value);
        while (!rest.empty()) {
            const auto colon = rest.find(':');
            // Without a colon the count is npos, so the entry is all that remains.
            const std::string_view entry = rest.substr(0, colon);
            if (entry.starts_with('/')) {
                directories.emplace_back(entry);
            }
            // "/a:b::/c" is cut into "/a", "b", "" and "/c", of which the first and last are kept.
            rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
        }
    }
    return directories;
}
} // namespace

std::filesystem::path XdgBaseDirectories::home()
{
    if (auto fromEnvironment = absoluteFromEnvironment("HOME"); !fromEnvironment.empty()) {
        return fromEnvironment;
    }
    passwd entry{};
    passwd* found = nullptr;
    char buffer[4096];
    // A return of 0 can still mean that no entry was found, so the pointer is checked as well. An
    // entry too long for the buffer is reported as an error and ends at the root below.
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found &&
        found->pw_dir && found->pw_dir[0] == '/') {
        // pw_dir points into the local buffer; building the path copies it before the buffer goes
        // away.
        return found->pw_dir;
    }
    return "/";
}

std::filesystem::path XdgBaseDirectories::configHome()
{
    if (auto fromEnvironment = absoluteFromEnvironment("XDG_CONFIG_HOME");
        !fromEnvironment.empty()) {
        return fromEnvironment;
    }
    return home() / ".config";
}

std::filesystem::path XdgBaseDirectories::dataHome()
{
    if (auto fromEnvironment = absoluteFromEnvironment("XDG_DATA_HOME"); !fromEnvironment.empty()) {
        return fromEnvironment;
    }
    return home() / ".local" / "share";
}

std::vector<std::filesystem::path> XdgBaseDirectories::configDirs()
{
    auto directories = absoluteEntries("XDG_CONFIG_DIRS");
    // Also reached when the variable is set but holds relative entries alone.
    if (directories.empty()) {
        directories.emplace_back("/etc/xdg");
    }
    return directories;
}

std::vector<std::filesystem::path> XdgBaseDirectories::dataDirs()
{
    auto directories = absoluteEntries("XDG_DATA_DIRS");
    if (directories.empty()) {
        // Order matters: the local folder takes precedence over the distribution's.
        directories.emplace_back("/usr/local/share");
        directories.emplace_back("/usr/share");
    }
    return directories;
}

} // namespace nimbrel
