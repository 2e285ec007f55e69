// SPDX-FileCopyrightText: 2027 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "PanelTitleSignals.h"

#include <dbus/dbus.h>

namespace nimbrel {

namespace {

constexpr const char* panelPath = "/com/quorvane/Nimbrel/Panel";
constexpr const char* panelInterface = "com.quorvane.Nimbrel.Panel1";

bool appendText(DBusMessageIter* into, const std::string& text)
{
    const char* bytes = text.c_str();
    return dbus_message_iter_append_basic(into, DBUS_TYPE_STRING, &bytes) != 0;
}

// Sends the signal `member` that `fill` gives its arguments.
template <typename Fill>
bool send(const QDBusConnection& connection, const char* member, Fill fill)
{
    auto* bus = static_cast<DBusConnection*>(connection.internalPointer());
    DBusMessage* signal =
        bus ? dbus_message_new_signal(panelPath, panelInterface, member) : nullptr;
    if (!signal) {
        return false;
    }
    DBusMessageIter arguments;
    dbus_message_iter_init_append(signal, &arguments);
    const bool sent = fill(&arguments) && dbus_connection_send(bus, signal, nullptr);
    dbus_message_unref(signal);
    return sent;
}

} // namespace

bool PanelTitleSignals::sendTitleChanged(const QDBusConnection& connection, const PanelTitle& title)
{
    // (s title, a(ss) runs, s guide)
    return send(connection, "TitleChanged", [&](DBusMessageIter* arguments) {
        DBusMessageIter runs;
        if (!appendText(arguments, title.text) ||
            !dbus_message_iter_open_container(arguments, DBUS_TYPE_ARRAY, "(ss)", &runs)) {
            return false;
        }
        for (const PanelTitle::Run& run : title.runs) {
            DBusMessageIter pair;
            if (!dbus_message_iter_open_container(&runs, DBUS_TYPE_STRUCT, nullptr, &pair) ||
                !appendText(&pair, run.text) ||
                !appendText(&pair, std::string(PanelTitle::roleName(run.role))) ||
                !dbus_message_iter_close_container(&runs, &pair)) {
                dbus_message_iter_abandon_container(arguments, &runs);
                return false;
            }
        }
        return dbus_message_iter_close_container(arguments, &runs) &&
               appendText(arguments, title.guide);
    });
}

bool PanelTitleSignals::sendToolTipChanged(const QDBusConnection& connection,
                                           const std::string& toolTip)
{
    return send(connection, "ToolTipChanged",
                [&](DBusMessageIter* arguments) { return appendText(arguments, toolTip); });
}

} // namespace nimbrel
