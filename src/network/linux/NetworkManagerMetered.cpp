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

// The functions of libdbus the question calls, each named once: the member of LibDBus and the
// symbol looked up are the same name, and the member has the type <dbus/dbus.h> declares.
#define NIMBREL_LIBDBUS_FUNCTIONS(X)                                                               \
    X(dbus_error_init)                                                                             \
    X(dbus_error_free)                                                                             \
    X(dbus_bus_get_private)                                                                        \
    X(dbus_connection_set_exit_on_disconnect)                                                      \
    X(dbus_connection_close)                                                                       \
    X(dbus_connection_unref)                                                                       \
    X(dbus_connection_send_with_reply_and_block)                                                   \
    X(dbus_message_new_method_call)                                                                \
    X(dbus_message_set_auto_start)                                                                 \
    X(dbus_message_append_args)                                                                    \
    X(dbus_message_unref)                                                                          \
    X(dbus_message_iter_init)                                                                      \
    X(dbus_message_iter_get_arg_type)                                                              \
    X(dbus_message_iter_recurse)                                                                   \
    X(dbus_message_iter_get_basic)                                                                 \
    X(dbus_shutdown)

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
        if (!m_shared && dbus_shutdown) {
            dbus_shutdown();
        }
        ::dlclose(m_handle);
    }

#define NIMBREL_LIBDBUS_MEMBER(name) decltype(&::name) name = nullptr;
    NIMBREL_LIBDBUS_FUNCTIONS(NIMBREL_LIBDBUS_MEMBER)
#undef NIMBREL_LIBDBUS_MEMBER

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
        bool resolved = true;
#define NIMBREL_LIBDBUS_RESOLVE(name) resolved = resolved && resolve(name, #name);
        NIMBREL_LIBDBUS_FUNCTIONS(NIMBREL_LIBDBUS_RESOLVE)
#undef NIMBREL_LIBDBUS_RESOLVE
        return resolved;
    }

    void* m_handle;
    bool m_shared;
};

#undef NIMBREL_LIBDBUS_FUNCTIONS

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

// A connection of its own for the one question, closed right after: no bus connection (nor a
// thread to serve it) stays behind between path changes.
std::optional<dbus_uint32_t> askMetered(const LibDBus& dbus)
{
    const auto closeConnection = [&dbus](DBusConnection* connection) {
        dbus.dbus_connection_close(connection);
        dbus.dbus_connection_unref(connection);
    };
    const auto unrefMessage = [&dbus](DBusMessage* message) {
        dbus.dbus_message_unref(message);
    };
    using Connection = std::unique_ptr<DBusConnection, decltype(closeConnection)>;
    using Message = std::unique_ptr<DBusMessage, decltype(unrefMessage)>;

    DBusError error;
    dbus.dbus_error_init(&error);
    const Connection bus(dbus.dbus_bus_get_private(DBUS_BUS_SYSTEM, &error), closeConnection);
    dbus.dbus_error_free(&error);
    if (!bus) {
        return std::nullopt;
    }
    dbus.dbus_connection_set_exit_on_disconnect(bus.get(), false);
    const Message call(dbus.dbus_message_new_method_call(service, "/org/freedesktop/NetworkManager",
                                                         DBUS_INTERFACE_PROPERTIES, "Get"),
                       unrefMessage);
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
    const Message reply(dbus.dbus_connection_send_with_reply_and_block(bus.get(), call.get(),
                                                                       timeoutMilliseconds, &error),
                        unrefMessage);
    dbus.dbus_error_free(&error);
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
