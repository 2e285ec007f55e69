// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

namespace nimbrel {

// The texts shown to the user that name the platform, for Linux desktops. Every such text lives
// here, so that the set for another platform can sit beside this one.
struct PlatformTexts {
    PlatformTexts() = delete;

    static constexpr std::string_view tagline = "Native Linux Network Monitor";
    static constexpr std::string_view launchAtLoginDescription =
        "Automatically start Nimbrel when you log in to your desktop.";
    static constexpr std::string_view loginItemRequiresApproval =
        "Startup is switched off in your desktop's settings.";
    static constexpr std::string_view loginItemRequiresApprovalStatus =
        "Startup is switched off in your desktop's settings";
    static constexpr std::string_view loginItemRegistered =
        "Registered with your desktop's startup applications";
    static constexpr std::string_view openLoginItemsSettings = "Open Startup Applications Settings";
    static constexpr std::string_view aboutDescription =
        "A lightweight, privacy-focused native Linux panel utility for real-time network "
        "throughput monitoring.";
    // Followed by the CPU architecture of the build: "x86_64 • Linux".
    static constexpr std::string_view systemRequirementsSuffix = " • Linux";
    static constexpr std::string_view installationGuideSummary =
        "System requirements, installation, desktop integration, and launch at login";
};

} // namespace nimbrel
