// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ResourceBundle.h"

#include "base/RunningProgram.h"

namespace nimbrel {

// Looks up files in the installed share folder: resourceURL() finds the folder from the
// executable's place, and urlForResource() appends the subfolder and name, then tests the result.
// Both ask the disk on each call; only the executable's folder is kept.
std::optional<std::filesystem::path>
ResourceBundle::urlForResource(std::string_view name, std::string_view extension,
                               std::string_view subdirectory) const
{
    const auto resources = resourceURL();
    if (!resources) {
        return std::nullopt;
    }
    std::string file(name);
    // With name "guide", extension "html" and subdirectory "en" the result is
    // <resources>/en/guide.html; an empty extension adds no dot.
    if (!extension.empty()) {
        file += '.';
        file += extension;
    }
    const auto candidate =
        subdirectory.empty() ? *resources / file : *resources / subdirectory / file;
    // This overload reports failure through the error code instead of throwing, so a path that
    // cannot be examined counts as absent.
    std::error_code error;
    if (!std::filesystem::exists(candidate, error)) {
        return std::nullopt;
    }
    return candidate;
}

SystemResourceBundle::SystemResourceBundle(std::optional<std::filesystem::path> executable)
{
    m_executableFolder = executable.value_or(RunningProgram::file()).parent_path();
}

const SystemResourceBundle& SystemResourceBundle::main()
{
    // Built on the first call, which fixes the executable's folder for the rest of the run.
    static const SystemResourceBundle bundle;
    return bundle;
}

std::optional<std::filesystem::path> SystemResourceBundle::resourceURL() const
{
    const auto installed = RunningProgram::shareFolderBeside(m_executableFolder) / "nimbrel";
    std::error_code error;
    if (!std::filesystem::is_directory(installed, error)) {
        return std::nullopt;
    }
    return installed;
}

} // namespace nimbrel
