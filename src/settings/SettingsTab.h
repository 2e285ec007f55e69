// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/EnumTraits.h"

#include <array>
#include <string_view>
#include <utility>

namespace nimbrel {

// The tabs of the settings window, in their order.
enum class SettingsTab { preferences, usage, documentation, about };

template <>
struct EnumTraits<SettingsTab> {
    static constexpr std::array<std::pair<SettingsTab, std::string_view>, 4> cases{{
        {SettingsTab::preferences, "Preferences"},
        {SettingsTab::usage, "Usage"},
        {SettingsTab::documentation, "Documentation"},
        {SettingsTab::about, "About"},
    }};
};

struct SettingsTabs {
    SettingsTabs() = delete;

    // The segment title, which is also the raw value.
    static std::string_view title(SettingsTab tab) { return rawValue(tab); }
    static std::string_view systemIcon(SettingsTab tab)
    {
        switch (tab) {
        case SettingsTab::preferences:
            return "slider.horizontal.3";
        case SettingsTab::usage:
            return "chart.bar";
        case SettingsTab::documentation:
            return "book.pages";
        case SettingsTab::about:
            return "info.circle";
        }
        return {};
    }
};

} // namespace nimbrel
