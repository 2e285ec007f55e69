// SPDX-FileCopyrightText: 2027 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

#include <QList>
#include <QRect>
#include <QStringList>

namespace nimbrel::testing {

// What differs between the two desktops: how each starts, where the title comes, and how a
// user turns Nimbrel's widget on and off and brings in the desktop's status-notifier host.
struct TitleWidgetHost {
    // What the test starts (the desktop's programs), in order.
    QList<QStringList> commands;
    // Where the title comes, clear of what changes by itself (clocks).
    QRect area;
    bool menuBelow = true;
    // A menu of its own window (Plasma's), or one the shell draws (GNOME's).
    bool menuIsWindow = false;
    // Once the desktop runs: Nimbrel's widget in its place.
    std::function<bool()> prepare;
    std::function<bool(bool)> showWidget;
    std::function<bool(bool)> showStatusNotifierHost;
};

// The desktop NIMBREL_PANEL_HOST names: "kde-widget", Plasma 6 on X, or "gnome-extension", GNOME
// Shell on X or, with NIMBREL_SCREEN=mutter, on its headless Wayland screen.
const TitleWidgetHost& titleWidgetHost();

} // namespace nimbrel::testing
