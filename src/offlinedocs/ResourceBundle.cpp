// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ResourceBundle.h"

namespace nimbrel {

std::optional<std::filesystem::path>
ResourceBundle::urlForResource(std::string_view name, std::string_view extension,
                               std::string_view subdirectory) const
{
    const auto resources = resourceURL();
    if (!resources) {
        return std::nullopt;
    }
    std::string file(name);
    if (!extension.empty()) {
        file += '.';
        file += extension;
    }
    const auto candidate =
        subdirectory.empty() ? *resources / file : *resources / subdirectory / file;
    std::error_code error;
    if (!std::filesystem::exists(candidate, error)) {
        return std::nullopt;
    }
    return candidate;
}

SystemResourceBundle::SystemResourceBundle(std::optional<std::filesystem::path> executable)
{
    std::error_code error;
    const auto program =
        executable ? *executable : std::filesystem::read_symlink("/proc/self/exe", error);
    m_executableFolder = program.parent_path();
}

const SystemResourceBundle& SystemResourceBundle::main()
{
    static const SystemResourceBundle bundle;
    return bundle;
}

std::optional<std::filesystem::path> SystemResourceBundle::resourceURL() const
{
    const auto installed = m_executableFolder.parent_path() / "share" / "nimbrel";
    std::error_code error;
    if (!std::filesystem::is_directory(installed, error)) {
        return std::nullopt;
    }
    return installed;
}

} // namespace nimbrel
