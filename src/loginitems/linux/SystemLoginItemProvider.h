// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "loginitems/LoginItemProviding.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace nimbrel {

// Launch at login through the desktop's autostart: the user entry
// $XDG_CONFIG_HOME/autostart/nimbrel.desktop, which every XDG-compliant session starts.
//
//   enabled           our entry exists, is enabled, and its program exists
//   requiresApproval  our entry exists, but the desktop's startup settings switched it off
//   notFound          our entry exists, but names a program that is not there
//   notRegistered     no entry of ours
class SystemLoginItemProvider : public LoginItemProviding {
public:
    // Starts a program with arguments, without a shell; true when it started.
    using Launcher =
        std::function<bool(const std::string& program, const std::vector<std::string>& arguments)>;

    static constexpr std::string_view entryName = "nimbrel.desktop";

    // `program`: the program the entry starts; by default the installed nimbrel, or the running
    // one when it is not installed.
    explicit SystemLoginItemProvider(std::optional<std::filesystem::path> program = std::nullopt,
                                     Launcher launcher = {});

    LoginItemStatus status() const override;
    void register_() override;
    void unregister() override;
    // The desktop's startup-applications tool when one is installed, else the autostart folder
    // in the file manager.
    void openSystemSettingsLoginItems() override;

    static std::filesystem::path userEntryPath();
    // The program this provider registers.
    std::filesystem::path program() const;
    // The entry's text for `program`; throws LoginItemError when the path cannot be written.
    static std::string entryText(const std::filesystem::path& program, bool hidden);

private:
    std::optional<std::filesystem::path> m_program;
    Launcher m_launcher;
};

} // namespace nimbrel
