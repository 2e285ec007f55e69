// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "NetworkManagerMetered.h"

#include "base/LibDBus.h"

namespace nimbrel {

namespace {
constexpr const char* service = "org.freedesktop.NetworkManager";
// NMMetered: 1 yes, 3 guessed yes; 0 unknown, 2 no, 4 guessed no.
constexpr dbus_uint32_t meteredYes = 1;
constexpr dbus_uint32_t meteredGuessYes = 3;
// A path change must not wait long on a bus that does not answer.
constexpr int timeoutMilliseconds = 250;

// The variant's unsigned value, if the reply holds exactly that.
std::optional<dbus_uint32_t> unsignedValue(const LibDBus& dbus, DBusMessage* reply)
{
    DBusMessageIter arguments;
    DBusMessageIter variant;
    if (!dbus.dbus_message_iter_init(reply, &arguments) ||
        dbus.dbus_message_iter_get_arg_type(&arguments) != DBUS_TYPE_VARIANT) {
        return std::nullopt;
    }
    dbus.dbus_message_iter_recurse(&arguments, &variant);
    if (dbus.dbus_message_iter_get_arg_type(&variant) != DBUS_TYPE_UINT32) {
        return std::nullopt;
    }
    dbus_uint32_t value = 0;
    dbus.dbus_message_iter_get_basic(&variant, &value);
    return value;
}

std::optional<dbus_uint32_t> askMetered(const LibDBus& dbus)
{
    const auto bus = dbus.connect(DBUS_BUS_SYSTEM);
    if (!bus) {
        return std::nullopt;
    }
    const auto call = dbus.own(dbus.dbus_message_new_method_call(
        service, "/org/freedesktop/NetworkManager", DBUS_INTERFACE_PROPERTIES, "Get"));
    if (!call) {
        return std::nullopt;
    }
    const char* interface = service;
    const char* property = "Metered";
    // Where NetworkManager does not run, the bus must not try to start it.
    dbus.dbus_message_set_auto_start(call.get(), false);
    if (!dbus.dbus_message_append_args(call.get(), DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING,
                                       &property, DBUS_TYPE_INVALID)) {
        return std::nullopt;
    }
    const auto reply = dbus.call(bus.get(), call.get(), timeoutMilliseconds);
    if (!reply) {
        return std::nullopt;
    }
    return unsignedValue(dbus, reply.get());
}

} // namespace

std::optional<bool> networkManagerReportsMetered()
{
    const auto dbus = LibDBus::load();
    if (!dbus) {
        return std::nullopt;
    }
    const auto metered = askMetered(*dbus);
    if (!metered) {
        return std::nullopt;
    }
    return *metered == meteredYes || *metered == meteredGuessYes;
}

} // namespace nimbrel
