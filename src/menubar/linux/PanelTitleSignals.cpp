// SPDX-FileCopyrightText: 2027 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "PanelTitleSignals.h"

#include "LibDBusSignal.h"

#include <dbus/dbus.h>

namespace nimbrel {

namespace {

// Writes the panel's two change signals through libdbus. Each method passes LibDBusSignal::send a
// callback that appends the arguments and returns false as soon as one append fails, and hands
// send's own result back to its caller unchanged.
constexpr const char* panelPath = "/com/quorvane/Nimbrel/Panel";
constexpr const char* panelInterface = "com.quorvane.Nimbrel.Panel1";
constexpr auto appendText = &LibDBusSignal::appendText;

} // namespace

bool PanelTitleSignals::sendTitleChanged(const QDBusConnection& connection, const PanelTitle& title)
{
    // (s title, a(ss) runs, s guide)
    return LibDBusSignal::send(
        connection, panelPath, panelInterface, "TitleChanged", [&](DBusMessageIter* arguments) {
            // The iterators nest: arguments holds the array, runs its structs, pair the two
            // strings of one struct. A title without runs still writes an empty array, so the
            // signature stays the same.
            DBusMessageIter runs;
            if (!appendText(arguments, title.text.c_str()) ||
                !dbus_message_iter_open_container(arguments, DBUS_TYPE_ARRAY, "(ss)", &runs)) {
                return false;
            }
            for (const PanelTitle::Run& run : title.runs) {
                DBusMessageIter pair;
                // No signature for a struct: libdbus wants one only for arrays and variants.
                if (!dbus_message_iter_open_container(&runs, DBUS_TYPE_STRUCT, nullptr, &pair) ||
                    !appendText(&pair, run.text.c_str()) ||
                    !appendText(&pair, std::string(PanelTitle::roleName(run.role)).c_str()) ||
                    !dbus_message_iter_close_container(&runs, &pair)) {
                    dbus_message_iter_abandon_container(arguments, &runs);
                    return false;
                }
            }
            // The array is closed before the guide is appended, as a parent iterator cannot be
            // written to while a container in it is open.
            return dbus_message_iter_close_container(arguments, &runs) &&
                   appendText(arguments, title.guide.c_str());
        });
}

bool PanelTitleSignals::sendToolTipChanged(const QDBusConnection& connection,
                                           const std::string& toolTip)
{
    return LibDBusSignal::send(
        connection, panelPath, panelInterface, "ToolTipChanged",
        [&](DBusMessageIter* arguments) { return appendText(arguments, toolTip.c_str()); });
}

} // namespace nimbrel
