// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "menubar/MenuBarMenuBuilder.h"

#include <string>
#include <vector>

namespace nimbrel::testing {

// The status item's menu as every host must show it, one line per entry: its label, or "---"
// for a separator. Each form in which the menu reaches a host is turned into these lines and
// compared with them.
inline const std::vector<std::string> expectedMenuLines{"Settings...", "Network Activity...", "---",
                                                        "Quit Nimbrel"};

inline std::vector<std::string> menuLines(const MenuModel& menu)
{
    std::vector<std::string> lines;
    for (const auto& item : menu.items) {
        lines.push_back(item.kind == MenuModel::Item::Kind::separator ? "---" : item.label);
    }
    return lines;
}

} // namespace nimbrel::testing
