// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <dbus/dbus.h>
#include <memory>
#include <mutex>

namespace nimbrel {

// The functions of libdbus our one-off questions call, each named once: the member of LibDBus
// and the symbol looked up are the same name, and the member has the type <dbus/dbus.h> declares.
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
    X(dbus_message_iter_init_append)                                                               \
    X(dbus_message_iter_open_container)                                                            \
    X(dbus_message_iter_close_container)                                                           \
    X(dbus_message_iter_append_basic)                                                              \
    X(dbus_message_iter_get_arg_type)                                                              \
    X(dbus_message_iter_recurse)                                                                   \
    X(dbus_message_iter_get_basic)                                                                 \
    X(dbus_shutdown)

// libdbus, loaded for one question and let go after it. Questions are rare (a path change, a
// warning), so in between a program that asks nothing else of D-Bus (the status line) keeps
// neither libdbus nor what it loads (libsystemd and its compressors and cryptography) in its
// memory. One question at a time in the process: a loaded library holds a lock until it is let
// go, so that one thread's shutdown never pulls it from under another's question.
class LibDBus {
public:
    LibDBus(const LibDBus&) = delete;
    LibDBus& operator=(const LibDBus&) = delete;

    // Nothing when the library cannot be loaded or lacks a function.
    static std::unique_ptr<LibDBus> load();
    ~LibDBus();

#define NIMBREL_LIBDBUS_MEMBER(name) decltype(&::name) name = nullptr;
    NIMBREL_LIBDBUS_FUNCTIONS(NIMBREL_LIBDBUS_MEMBER)
#undef NIMBREL_LIBDBUS_MEMBER

    // A private connection to a bus, closed and released with the pointer: no connection (nor a
    // thread to serve it) stays behind after the question.
    struct ConnectionCloser {
        const LibDBus* dbus;
        void operator()(DBusConnection* connection) const;
    };
    using Connection = std::unique_ptr<DBusConnection, ConnectionCloser>;
    struct MessageReleaser {
        const LibDBus* dbus;
        void operator()(DBusMessage* message) const;
    };
    using Message = std::unique_ptr<DBusMessage, MessageReleaser>;

    // Null when the bus cannot be reached.
    Connection connect(DBusBusType bus) const;
    Message own(DBusMessage* message) const
    {
        return Message(message, MessageReleaser{this});
    }
    // The reply, or null when the call failed or timed out.
    Message call(DBusConnection* connection, DBusMessage* message, int timeoutMilliseconds) const;

private:
    LibDBus(void* handle, bool shared, std::unique_lock<std::mutex> lock);
    bool resolveAll();

    std::unique_lock<std::mutex> m_lock;
    void* m_handle;
    bool m_shared;
};

} // namespace nimbrel
