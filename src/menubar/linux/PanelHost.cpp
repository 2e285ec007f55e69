// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "PanelHost.h"

#include <array>
#include <utility>

namespace nimbrel {

PanelHost PanelHost::ofProgram(std::string_view program)
{
    if (const auto slash = program.rfind('/'); slash != std::string_view::npos) {
        program.remove_prefix(slash + 1);
    }
    // GNOME Shell's AppIndicator extension; the Ayatana indicator service behind the indicator
    // applets of MATE, Xfce and Budgie (and its Ubuntu forerunner); KDE's watcher, in kded, for
    // Plasma's tray; LXQt's panel, whose plugin loads icons by name alone; the watcher through
    // which Cinnamon's and the XApp applets show status-notifier items.
    static constexpr std::array<std::pair<std::string_view, PanelHost>, 8> known{{
        {"gnome-shell", {.drawsLabels = true, .tintsSymbolicIcons = true}},
        {"ayatana-indicator-application-service",
         {.drawsLabels = true, .needsIconName = true, .passesItemsToApplets = true}},
        {"indicator-application-service",
         {.drawsLabels = true, .needsIconName = true, .passesItemsToApplets = true}},
        {"kded5", {.tintsSymbolicIcons = true}},
        {"kded6", {.tintsSymbolicIcons = true}},
        {"plasmashell", {.tintsSymbolicIcons = true}},
        {"lxqt-panel", {.needsIconName = true, .leavesTheMenuToTheItem = true}},
        {"xapp-sn-watcher", {.leavesTheMenuToTheItem = true, .bridgesToXAppApplets = true}},
    }};
    for (const auto& [name, host] : known) {
        if (program == name) {
            return host;
        }
    }
    return {};
}

} // namespace nimbrel
