// SPDX-FileCopyrightText: 2027 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "LibDBusSignal.h"

#include <dbus/dbus.h>

namespace nimbrel {

// Builds a signal with libdbus, lets the caller's fill append the arguments, and queues it on Qt's
// connection only if that succeeded; the local message reference is dropped either way.
bool LibDBusSignal::send(const QDBusConnection& connection, const char* path, const char* interface,
                         const char* member, const Fill& fill)
{
    auto* bus = static_cast<DBusConnection*>(connection.internalPointer());
    DBusMessage* signal = bus ? dbus_message_new_signal(path, interface, member) : nullptr;
    if (!signal) {
        return false;
    }
    DBusMessageIter arguments;
    dbus_message_iter_init_append(signal, &arguments);
    const bool sent = fill(&arguments) && dbus_connection_send(bus, signal, nullptr);
    dbus_message_unref(signal);
    return sent;
}

bool LibDBusSignal::appendText(DBusMessageIter* into, const char* text)
{
    // libdbus takes the address of the value, here of the char pointer itself.
    return dbus_message_iter_append_basic(into, DBUS_TYPE_STRING, &text) != 0;
}

} // namespace nimbrel
