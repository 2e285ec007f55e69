// SPDX-FileCopyrightText: 2027 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

#include <QString>

// The desktops' own controls, over the session bus, as their settings and consoles use them.
namespace nimbrel::testing::desktop {

// Turns a GNOME Shell extension on or off, as the Extensions application does.
bool setGnomeExtension(const QString& uuid, bool enabled);
// Whether GNOME Shell shows its overview, as its own property says; nothing while the shell does
// not answer.
std::optional<bool> gnomeOverviewShown();
// Runs a script in plasmashell, as its desktop scripting console does; what it printed, or
// nothing while the shell does not answer.
std::optional<QString> plasmaScript(const QString& script);
// Loads a module of the kded6 the test started, once it has its name: a call that let the bus
// start the service would bring a second kded6, and the first would end without its name.
bool loadKdedModule(const QString& module);

} // namespace nimbrel::testing::desktop
