// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "LibDBus.h"

#include <dlfcn.h>

namespace nimbrel {

namespace {

// Loads libdbus at run time, fills a table of function pointers and wraps connections and messages
// in owning pointers. The lock taken before loading moves into the library object and is released
// only after its destructor has closed the handle. Connections and messages call back through that
// object, so they must be gone before it is. A thread that loads a second one while holding the
// first would wait on itself.
std::mutex& questionLock()
{
    static std::mutex lock;
    return lock;
}

template <typename Function>
bool resolve(void* handle, Function& function, const char* name)
{
    function = reinterpret_cast<Function>(::dlsym(handle, name));
    return function != nullptr;
}

} // namespace

std::unique_ptr<LibDBus> LibDBus::load()
{
    std::unique_lock lock(questionLock());
    constexpr const char* soname = "libdbus-1.so.3";
    // Already loaded for Qt D-Bus (the panel): shared, and left as it is.
    bool shared = true;
    // RTLD_NOLOAD yields a handle only if the library is already in the process; it still counts
    // as a reference, so the destructor's dlclose balances either path.
    void* handle = ::dlopen(soname, RTLD_NOW | RTLD_NOLOAD);
    if (!handle) {
        shared = false;
        handle = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    }
    if (!handle) {
        return nullptr;
    }
    // From here the object owns handle and lock, so a failed resolve cleans up through the
    // destructor.
    std::unique_ptr<LibDBus> library(new LibDBus(handle, shared, std::move(lock)));
    return library->resolveAll() ? std::move(library) : nullptr;
}

LibDBus::LibDBus(void* handle, bool shared, std::unique_lock<std::mutex> lock)
    : m_lock(std::move(lock)), m_handle(handle), m_shared(shared)
{}

LibDBus::~LibDBus()
{
    // libdbus keeps allocations of its own for the life of the process; they go with it only
    // when nothing else in the process uses it.
    if (!m_shared && dbus_shutdown) {
        dbus_shutdown();
    }
    ::dlclose(m_handle);
}

bool LibDBus::resolveAll()
{
    bool resolved = true;
// The && stops the lookups at the first missing symbol, leaving the later pointers null.
#define NIMBREL_LIBDBUS_RESOLVE(name) resolved = resolved && resolve(m_handle, name, #name);
    NIMBREL_LIBDBUS_FUNCTIONS(NIMBREL_LIBDBUS_RESOLVE)
#undef NIMBREL_LIBDBUS_RESOLVE
    return resolved;
}

void LibDBus::ConnectionCloser::operator()(DBusConnection* connection) const
{
    // A private connection has to be closed before its last reference is dropped.
    dbus->dbus_connection_close(connection);
    dbus->dbus_connection_unref(connection);
}

void LibDBus::MessageReleaser::operator()(DBusMessage* message) const
{
    dbus->dbus_message_unref(message);
}

LibDBus::Connection LibDBus::connect(DBusBusType bus) const
{
    DBusError error;
    dbus_error_init(&error);
    Connection connection(dbus_bus_get_private(bus, &error), ConnectionCloser{this});
    dbus_error_free(&error);
    if (connection) {
        // libdbus by default ends the process when a bus connection drops.
        dbus_connection_set_exit_on_disconnect(connection.get(), false);
    }
    return connection;
}

LibDBus::Message LibDBus::call(DBusConnection* connection, DBusMessage* message,
                               int timeoutMilliseconds) const
{
    DBusError error;
    dbus_error_init(&error);
    Message reply = own(dbus_connection_send_with_reply_and_block(connection, message,
                                                                  timeoutMilliseconds, &error));
    dbus_error_free(&error);
    return reply;
}

} // namespace nimbrel
