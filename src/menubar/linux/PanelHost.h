// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

namespace nimbrel {

// What the panel behind the status-notifier watcher does with an item, known by the program that
// owns the watcher's name. A program not known here is taken to draw icons only, as most hosts
// do: the speed is then painted into the icon.
struct PanelHost {
    // Draws the item's text label (XAyatanaLabel) beside its icon.
    bool drawsLabels = false;
    // Recolours "-symbolic" icons to the panel's text colour; elsewhere a monochrome icon may
    // vanish on a panel of its own colour, so the coloured logo is shown.
    bool tintsSymbolicIcons = false;
    // Shows the icon it finds by IconName and never IconPixmap: what the item shows must be a file
    // in its IconThemePath.
    bool needsIconName = false;
    // Calls Activate on a left click and, unlike Plasma, opens nothing itself when that fails:
    // the item opens its own menu where the click was.
    bool leavesTheMenuToTheItem = false;
    // Passes status-notifier items on to the XApp status applets, which show Nimbrel's own XApp
    // status icon as well: registering with it would show the item twice.
    bool bridgesToXAppApplets = false;
    // Draws nothing itself: passes items on to the indicator applets on the panels, each of which
    // reads an item's menu as it takes the item. An item whose menu no applet has read is on no
    // panel (the Ayatana service runs in a session whose panel has no indicator applet).
    bool passesItemsToApplets = false;

    // `program` is the watcher owner's program file, with or without its folder.
    static PanelHost ofProgram(std::string_view program);

    friend bool operator==(const PanelHost&, const PanelHost&) = default;
};

} // namespace nimbrel
