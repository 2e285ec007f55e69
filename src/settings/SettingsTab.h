// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/EnumTraits.h"

#include <array>
#include <string_view>
#include <utility>

namespace nimbrel {

// The three tabs of the settings window, in their order.
enum class SettingsTab { preferences, documentation, about };

template <>
struct EnumTraits<SettingsTab> {
    static constexpr std::array<std::pair<SettingsTab, std::string_view>, 3> cases{{
        {SettingsTab::preferences, "Preferences"},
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
        case SettingsTab::documentation:
            return "book.pages";
        case SettingsTab::about:
            return "info.circle";
        }
        return {};
    }
};

} // namespace nimbrel
