// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "SystemDesktopNotifier.h"

#include "base/LibDBus.h"

#include <cstdlib>
#include <sys/stat.h>

#include <QMetaObject>

namespace nimbrel {

namespace {

constexpr const char* service = "org.freedesktop.Notifications";
// Long enough for a server the bus starts on demand, bounded for one that never answers.
constexpr int timeoutMilliseconds = 5000;
constexpr const char* desktopEntry = "com.quorvane.Nimbrel";

// Notify(s app_name, u replaces_id, s app_icon, s summary, s body, as actions, a{sv} hints,
// i expire_timeout) -> u id
bool appendNotification(const LibDBus& dbus, DBusMessage* message, const std::string& title,
                        const std::string& body)
{
    DBusMessageIter arguments;
    dbus.dbus_message_iter_init_append(message, &arguments);
    const char* appName = "Nimbrel";
    const char* icon = desktopEntry;
    const char* summary = title.c_str();
    const char* text = body.c_str();
    const dbus_uint32_t replacesNothing = 0;
    const dbus_int32_t serversDefaultTimeout = -1;
    const auto append = [&](DBusMessageIter* iterator, int type, const void* value) {
        return dbus.dbus_message_iter_append_basic(iterator, type, value) != 0;
    };
    if (!append(&arguments, DBUS_TYPE_STRING, &appName) ||
        !append(&arguments, DBUS_TYPE_UINT32, &replacesNothing) ||
        !append(&arguments, DBUS_TYPE_STRING, &icon) ||
        !append(&arguments, DBUS_TYPE_STRING, &summary) ||
        !append(&arguments, DBUS_TYPE_STRING, &text)) {
        return false;
    }
    DBusMessageIter actions;
    if (!dbus.dbus_message_iter_open_container(&arguments, DBUS_TYPE_ARRAY, "s", &actions) ||
        !dbus.dbus_message_iter_close_container(&arguments, &actions)) {
        return false;
    }
    // The desktop entry lets the server show the program's name and icon as the desktop does.
    DBusMessageIter hints;
    DBusMessageIter entry;
    DBusMessageIter variant;
    const char* hintName = "desktop-entry";
    const char* hintValue = desktopEntry;
    if (!dbus.dbus_message_iter_open_container(&arguments, DBUS_TYPE_ARRAY, "{sv}", &hints) ||
        !dbus.dbus_message_iter_open_container(&hints, DBUS_TYPE_DICT_ENTRY, nullptr, &entry) ||
        !append(&entry, DBUS_TYPE_STRING, &hintName) ||
        !dbus.dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "s", &variant) ||
        !append(&variant, DBUS_TYPE_STRING, &hintValue) ||
        !dbus.dbus_message_iter_close_container(&entry, &variant) ||
        !dbus.dbus_message_iter_close_container(&hints, &entry) ||
        !dbus.dbus_message_iter_close_container(&arguments, &hints)) {
        return false;
    }
    return append(&arguments, DBUS_TYPE_INT32, &serversDefaultTimeout);
}

// Whether the session has a bus to ask. Without one libdbus would start a bus daemon of its own
// for the X display (autolaunch), which no notification server listens on.
bool sessionBusKnown()
{
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) {
        return true;
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat status {};
    return runtime && *runtime && ::stat((std::string(runtime) + "/bus").c_str(), &status) == 0 &&
           S_ISSOCK(status.st_mode);
}

bool sendNotification(const std::string& title, const std::string& body)
{
    if (!sessionBusKnown()) {
        return false;
    }
    const auto dbus = LibDBus::load();
    if (!dbus) {
        return false;
    }
    const auto bus = dbus->connect(DBUS_BUS_SESSION);
    if (!bus) {
        return false;
    }
    const auto call = dbus->own(dbus->dbus_message_new_method_call(
        service, "/org/freedesktop/Notifications", service, "Notify"));
    if (!call || !appendNotification(*dbus, call.get(), title, body)) {
        return false;
    }
    return dbus->call(bus.get(), call.get(), timeoutMilliseconds) != nullptr;
}

} // namespace

SystemDesktopNotifier::SystemDesktopNotifier() : m_receiver(std::make_unique<QObject>()) {}

SystemDesktopNotifier::~SystemDesktopNotifier() = default;

void SystemDesktopNotifier::notify(std::string title, std::string body, Delivered done)
{
    if (m_worker.joinable()) {
        m_worker.join();
    }
    QObject* receiver = m_receiver.get();
    m_worker = std::jthread(
        [receiver, title = std::move(title), body = std::move(body), done = std::move(done)] {
            const bool delivered = sendNotification(title, body);
            QMetaObject::invokeMethod(
                receiver, [done, delivered] { done(delivered); }, Qt::QueuedConnection);
        });
}

} // namespace nimbrel
