// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace nimbrel {

// Where the program's resources are. Installed, they lie in <executable dir>/../share/nimbrel;
// the bundle's own location is the executable's folder, so that walking up from it reaches the
// source tree when Nimbrel runs from a build folder.
class ResourceBundle {
public:
    virtual ~ResourceBundle() = default;

    // A resource by name and extension (empty: none), in a subfolder of the resources (empty:
    // at their top); absent when there is no such resource.
    virtual std::optional<std::filesystem::path>
    urlForResource(std::string_view name, std::string_view extension,
                   std::string_view subdirectory) const;
    virtual std::optional<std::filesystem::path> resourceURL() const = 0;
    virtual std::filesystem::path bundleURL() const = 0;
};

// The running program's bundle.
class SystemResourceBundle : public ResourceBundle {
public:
    // By default the executable of this process.
    explicit SystemResourceBundle(std::optional<std::filesystem::path> executable = std::nullopt);

    static const SystemResourceBundle& main();

    std::optional<std::filesystem::path> resourceURL() const override;
    std::filesystem::path bundleURL() const override { return m_executableFolder; }

private:
    std::filesystem::path m_executableFolder;
};

} // namespace nimbrel
