// SPDX-FileCopyrightText: 2027 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

#include <QDBusConnection>

struct DBusMessageIter;

namespace nimbrel {

// A signal written with libdbus on the connection Qt D-Bus holds, and sent from the calling
// thread: the panel's signals come every second while data flows, and Qt D-Bus would wake its
// connection thread for each. False where libdbus cannot; the caller then sends it through Qt
// D-Bus.
struct LibDBusSignal {
    // Appends the signal's arguments; false when one could not be.
    using Fill = std::function<bool(DBusMessageIter*)>;

    static bool send(const QDBusConnection& connection, const char* path, const char* interface,
                     const char* member, const Fill& fill);
    static bool appendText(DBusMessageIter* into, const char* text);
};

} // namespace nimbrel
