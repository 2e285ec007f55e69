// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "NetworkManagerMetered.h"

#include <dbus/dbus.h>
#include <dlfcn.h>
#include <memory>

namespace nimbrel {

namespace {
constexpr const char* service = "org.freedesktop.NetworkManager";
// NMMetered: 1 yes, 3 guessed yes; 0 unknown, 2 no, 4 guessed no.
constexpr dbus_uint32_t meteredYes = 1;
constexpr dbus_uint32_t meteredGuessYes = 3;
// A path change must not wait long on a bus that does not answer.
constexpr int timeoutMilliseconds = 250;

// libdbus, loaded for one question and let go after it. The question comes only when the path
// changes; in between, a program that asks nothing else of D-Bus (the status line) keeps neither
// libdbus nor what it loads (libsystemd and its compressors and cryptography) in its memory.
class LibDBus {
public:
    LibDBus(const LibDBus&) = delete;
    LibDBus& operator=(const LibDBus&) = delete;

    // Nothing when the library cannot be loaded or lacks a function.
    static std::unique_ptr<LibDBus> load()
    {
        constexpr const char* soname = "libdbus-1.so.3";
        // Already loaded for Qt D-Bus (the panel): shared, and left as it is.
        bool shared = true;
        void* handle = ::dlopen(soname, RTLD_NOW | RTLD_NOLOAD);
        if (!handle) {
            shared = false;
            handle = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
        }
        if (!handle) {
            return nullptr;
        }
        std::unique_ptr<LibDBus> library(new LibDBus(handle, shared));
        return library->resolveAll() ? std::move(library) : nullptr;
    }

    ~LibDBus()
    {
        // libdbus keeps allocations of its own for the life of the process; they go with it only
        // when nothing else in the process uses it.
        if (!m_shared && shutdown) {
            shutdown();
        }
        ::dlclose(m_handle);
    }

    decltype(&::dbus_error_init) errorInit = nullptr;
    decltype(&::dbus_error_free) errorFree = nullptr;
    decltype(&::dbus_bus_get_private) busGetPrivate = nullptr;
    decltype(&::dbus_connection_set_exit_on_disconnect) setExitOnDisconnect = nullptr;
    decltype(&::dbus_connection_close) connectionClose = nullptr;
    decltype(&::dbus_connection_unref) connectionUnref = nullptr;
    decltype(&::dbus_connection_send_with_reply_and_block) sendWithReplyAndBlock = nullptr;
    decltype(&::dbus_message_new_method_call) newMethodCall = nullptr;
    decltype(&::dbus_message_set_auto_start) setAutoStart = nullptr;
    decltype(&::dbus_message_append_args) appendArgs = nullptr;
    decltype(&::dbus_message_unref) messageUnref = nullptr;
    decltype(&::dbus_message_iter_init) iterInit = nullptr;
    decltype(&::dbus_message_iter_get_arg_type) iterArgType = nullptr;
    decltype(&::dbus_message_iter_recurse) iterRecurse = nullptr;
    decltype(&::dbus_message_iter_get_basic) iterGetBasic = nullptr;
    decltype(&::dbus_shutdown) shutdown = nullptr;

private:
    LibDBus(void* handle, bool shared) : m_handle(handle), m_shared(shared) {}

    template <typename Function>
    bool resolve(Function& function, const char* name)
    {
        function = reinterpret_cast<Function>(::dlsym(m_handle, name));
        return function != nullptr;
    }

    bool resolveAll()
    {
        return resolve(errorInit, "dbus_error_init") && resolve(errorFree, "dbus_error_free") &&
               resolve(busGetPrivate, "dbus_bus_get_private") &&
               resolve(setExitOnDisconnect, "dbus_connection_set_exit_on_disconnect") &&
               resolve(connectionClose, "dbus_connection_close") &&
               resolve(connectionUnref, "dbus_connection_unref") &&
               resolve(sendWithReplyAndBlock, "dbus_connection_send_with_reply_and_block") &&
               resolve(newMethodCall, "dbus_message_new_method_call") &&
               resolve(setAutoStart, "dbus_message_set_auto_start") &&
               resolve(appendArgs, "dbus_message_append_args") &&
               resolve(messageUnref, "dbus_message_unref") &&
               resolve(iterInit, "dbus_message_iter_init") &&
               resolve(iterArgType, "dbus_message_iter_get_arg_type") &&
               resolve(iterRecurse, "dbus_message_iter_recurse") &&
               resolve(iterGetBasic, "dbus_message_iter_get_basic") &&
               resolve(shutdown, "dbus_shutdown");
    }

    void* m_handle;
    bool m_shared;
};

// The variant's unsigned value, if the reply holds exactly that.
std::optional<dbus_uint32_t> unsignedValue(const LibDBus& dbus, DBusMessage* reply)
{
    DBusMessageIter arguments;
    DBusMessageIter variant;
    if (!dbus.iterInit(reply, &arguments) || dbus.iterArgType(&arguments) != DBUS_TYPE_VARIANT) {
        return std::nullopt;
    }
    dbus.iterRecurse(&arguments, &variant);
    if (dbus.iterArgType(&variant) != DBUS_TYPE_UINT32) {
        return std::nullopt;
    }
    dbus_uint32_t value = 0;
    dbus.iterGetBasic(&variant, &value);
    return value;
}

// A connection of its own for the one question, closed right after: no bus connection (nor a
// thread to serve it) stays behind between path changes.
std::optional<dbus_uint32_t> askMetered(const LibDBus& dbus)
{
    const auto closeConnection = [&dbus](DBusConnection* connection) {
        dbus.connectionClose(connection);
        dbus.connectionUnref(connection);
    };
    const auto unrefMessage = [&dbus](DBusMessage* message) {
        dbus.messageUnref(message);
    };
    using Connection = std::unique_ptr<DBusConnection, decltype(closeConnection)>;
    using Message = std::unique_ptr<DBusMessage, decltype(unrefMessage)>;

    DBusError error;
    dbus.errorInit(&error);
    const Connection bus(dbus.busGetPrivate(DBUS_BUS_SYSTEM, &error), closeConnection);
    dbus.errorFree(&error);
    if (!bus) {
        return std::nullopt;
    }
    dbus.setExitOnDisconnect(bus.get(), false);
    const Message call(dbus.newMethodCall(service, "/org/freedesktop/NetworkManager",
                                          DBUS_INTERFACE_PROPERTIES, "Get"),
                       unrefMessage);
    if (!call) {
        return std::nullopt;
    }
    const char* interface = service;
    const char* property = "Metered";
    // Where NetworkManager does not run, the bus must not try to start it.
    dbus.setAutoStart(call.get(), false);
    if (!dbus.appendArgs(call.get(), DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &property,
                         DBUS_TYPE_INVALID)) {
        return std::nullopt;
    }
    const Message reply(
        dbus.sendWithReplyAndBlock(bus.get(), call.get(), timeoutMilliseconds, &error),
        unrefMessage);
    dbus.errorFree(&error);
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
