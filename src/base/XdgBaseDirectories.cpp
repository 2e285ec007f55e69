#include "XdgBaseDirectories.h"

#include <cstdlib>
#include <pwd.h>
#include <string_view>
#include <unistd.h>

namespace nimbrel {

namespace {
std::filesystem::path absoluteFromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    if (value && value[0] == '/') {
        return value;
    }
    return {};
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
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found &&
        found->pw_dir && found->pw_dir[0] == '/') {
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

std::vector<std::filesystem::path> XdgBaseDirectories::configDirs()
{
    std::vector<std::filesystem::path> directories;
    if (const char* value = std::getenv("XDG_CONFIG_DIRS")) {
        std::string_view rest(value);
        while (!rest.empty()) {
            const auto colon = rest.find(':');
            const std::string_view entry = rest.substr(0, colon);
            // Relative entries are invalid and ignored.
            if (entry.starts_with('/')) {
                directories.emplace_back(entry);
            }
            rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
        }
    }
    if (directories.empty()) {
        directories.emplace_back("/etc/xdg");
    }
    return directories;
}

} // namespace nimbrel
