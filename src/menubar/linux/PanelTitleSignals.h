// SPDX-FileCopyrightText: 2027 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "menubar/PanelTitle.h"

#include <string>

#include <QDBusConnection>

namespace nimbrel {

// The panel title's signals (com.quorvane.Nimbrel.Panel1 at /com/quorvane/Nimbrel/Panel), written
// with libdbus from this thread on `connection`, as the status item's label is: they come every
// second while data flows, and Qt D-Bus would wake its connection thread for each. False where
// libdbus cannot; Qt D-Bus then sends them.
struct PanelTitleSignals {
    static bool sendTitleChanged(const QDBusConnection& connection, const PanelTitle& title);
    static bool sendToolTipChanged(const QDBusConnection& connection, const std::string& toolTip);
};

} // namespace nimbrel
