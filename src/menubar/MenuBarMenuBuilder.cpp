// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "MenuBarMenuBuilder.h"

#include "preferences/AppConfiguration.h"

namespace nimbrel {

// Assembles the status item's menu as plain data, moving each callback into the entry that runs
// it, so that whoever shows the menu needs to know only labels, keys and actions.
MenuModel MenuBarMenuBuilder::buildMenu(std::function<void()> settingsAction,
                                        std::function<void()> activityAction,
                                        std::function<void()> quitAction)
{
    using Kind = MenuModel::Item::Kind;
    // Filled by position: kind, label, shortcut key, action; reordering the fields of Item would
    // break this.
    return MenuModel{
        std::string(AppConfiguration::appName),
        {
            {Kind::action, "Settings...", ",", std::move(settingsAction)},
            {Kind::action, "Network Activity...", {}, std::move(activityAction)},
            {Kind::separator, {}, {}, {}},
            {Kind::action, "Quit " + std::string(AppConfiguration::appName), "q",
             std::move(quitAction)},
        },
    };
}

} // namespace nimbrel
