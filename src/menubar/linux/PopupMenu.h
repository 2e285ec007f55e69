// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "menubar/MenuBarMenuBuilder.h"

#include <memory>

#include <QMenu>

namespace nimbrel {

// The status item's menu as a menu of our own, for where we open it ourselves: in an XEmbed tray,
// and on panels that pass the click on and open nothing themselves.
struct PopupMenu {
    PopupMenu() = delete;

    // Each action runs on a later turn of `context`'s event loop: it may end the program and
    // delete the menu, which is still handling the click that chose it.
    static std::unique_ptr<QMenu> make(const MenuModel& model, QObject* context);
};

} // namespace nimbrel
