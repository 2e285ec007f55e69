// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "NetworkManagerMetered.h"

#include <dbus/dbus.h>
#include <memory>

namespace nimbrel {

namespace {
constexpr const char* service = "org.freedesktop.NetworkManager";
// NMMetered: 1 yes, 3 guessed yes; 0 unknown, 2 no, 4 guessed no.
constexpr dbus_uint32_t meteredYes = 1;
constexpr dbus_uint32_t meteredGuessYes = 3;
// A path change must not wait long on a bus that does not answer.
constexpr int timeoutMilliseconds = 250;

struct ConnectionClose {
    void operator()(DBusConnection* connection) const
    {
        dbus_connection_close(connection);
        dbus_connection_unref(connection);
    }
};
struct MessageUnref {
    void operator()(DBusMessage* message) const { dbus_message_unref(message); }
};
using Connection = std::unique_ptr<DBusConnection, ConnectionClose>;
using Message = std::unique_ptr<DBusMessage, MessageUnref>;

// The variant's unsigned value, if the reply holds exactly that.
std::optional<dbus_uint32_t> unsignedValue(DBusMessage* reply)
{
    DBusMessageIter arguments;
    DBusMessageIter variant;
    if (!dbus_message_iter_init(reply, &arguments) ||
        dbus_message_iter_get_arg_type(&arguments) != DBUS_TYPE_VARIANT) {
        return std::nullopt;
    }
    dbus_message_iter_recurse(&arguments, &variant);
    if (dbus_message_iter_get_arg_type(&variant) != DBUS_TYPE_UINT32) {
        return std::nullopt;
    }
    dbus_uint32_t value = 0;
    dbus_message_iter_get_basic(&variant, &value);
    return value;
}

} // namespace

// A connection of its own for the one question, closed right after: the question comes only when
// the path changes, and no bus connection (nor a thread to serve it) stays behind in between.
std::optional<bool> networkManagerReportsMetered()
{
    DBusError error;
    dbus_error_init(&error);
    const Connection bus(dbus_bus_get_private(DBUS_BUS_SYSTEM, &error));
    dbus_error_free(&error);
    if (!bus) {
        return std::nullopt;
    }
    dbus_connection_set_exit_on_disconnect(bus.get(), false);
    const Message call(dbus_message_new_method_call(service, "/org/freedesktop/NetworkManager",
                                                    DBUS_INTERFACE_PROPERTIES, "Get"));
    if (!call) {
        return std::nullopt;
    }
    const char* interface = service;
    const char* property = "Metered";
    // Where NetworkManager does not run, the bus must not try to start it.
    dbus_message_set_auto_start(call.get(), false);
    if (!dbus_message_append_args(call.get(), DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING,
                                  &property, DBUS_TYPE_INVALID)) {
        return std::nullopt;
    }
    const Message reply(dbus_connection_send_with_reply_and_block(bus.get(), call.get(),
                                                                  timeoutMilliseconds, &error));
    dbus_error_free(&error);
    if (!reply) {
        return std::nullopt;
    }
    const auto metered = unsignedValue(reply.get());
    if (!metered) {
        return std::nullopt;
    }
    return *metered == meteredYes || *metered == meteredGuessYes;
}

} // namespace nimbrel
