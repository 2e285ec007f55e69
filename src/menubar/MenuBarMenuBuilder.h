// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace nimbrel {

// The status item's menu, independent of how a desktop shows it (a D-Bus menu or a QMenu).
struct MenuModel {
    struct Item {
        enum class Kind { action, separator };
        Kind kind;
        std::string label;
        // The key with Control, as the desktop shows it: "," or "q"; empty for none.
        std::string shortcutKey;
        // Absent: the item does nothing.
        std::function<void()> action;
    };
    std::string title;
    std::vector<Item> items;
};

struct MenuBarMenuBuilder {
    MenuBarMenuBuilder() = delete;

    // "Settings..." (Control+,), "Network Activity...", a separator and "Quit Nimbrel"
    // (Control+Q), under the application's name.
    static MenuModel buildMenu(std::function<void()> settingsAction,
                               std::function<void()> activityAction,
                               std::function<void()> quitAction);
};

} // namespace nimbrel
