// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "DBusMenuTypes.h"

#include <QDBusMetaType>

namespace nimbrel {

// The fields go out in the order of the signature, and the reader below must take them in that
// same order. A D-Bus signature cannot contain itself, which is why children travel inside
// variants.
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuLayoutItem& item)
{
    argument.beginStructure();
    argument << item.id << item.properties;
    // The element type is given outright, so an item without children still sends a well-formed
    // empty array.
    argument.beginArray(qMetaTypeId<QDBusVariant>());
    for (const auto& child : item.children) {
        // Sending the variant comes back to this operator for the child, found through its
        // registered type: registerDBusMenuTypes() must have run before.
        argument << QDBusVariant(QVariant::fromValue(child));
    }
    argument.endArray();
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuLayoutItem& item)
{
    argument.beginStructure();
    argument >> item.id >> item.properties;
    argument.beginArray();
    // `item` may hold children from earlier use, and the loop below only appends.
    item.children.clear();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        // The variant of a structure arrives still encoded; the cast decodes it by calling this
        // operator again, one level deeper for each generation of children.
        item.children.append(qdbus_cast<DBusMenuLayoutItem>(child.variant()));
    }
    argument.endArray();
    argument.endStructure();
    return argument;
}

// Without the structure around them, the two fields would be sent as separate values and not as
// one list element.
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuItemProperties& item)
{
    argument.beginStructure();
    argument << item.id << item.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuItemProperties& item)
{
    argument.beginStructure();
    argument >> item.id >> item.properties;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuEvent& event)
{
    argument.beginStructure();
    argument << event.id << event.eventId << event.data << event.timestamp;
    argument.endStructure();
    return argument;
}

// `data` stays wrapped in its variant, so an event of whatever content can be read.
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuEvent& event)
{
    argument.beginStructure();
    argument >> event.id >> event.eventId >> event.data >> event.timestamp;
    argument.endStructure();
    return argument;
}

// Carries property names without values, unlike DBusMenuItemProperties.
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuItemKeys& keys)
{
    argument.beginStructure();
    argument << keys.id << keys.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuItemKeys& keys)
{
    argument.beginStructure();
    argument >> keys.id >> keys.properties;
    argument.endStructure();
    return argument;
}

void registerDBusMenuTypes()
{
    // A local static is initialised once, even when threads arrive together, so later calls do
    // nothing.
    static const bool registered = [] {
        // QtDBus treats a structure and a list of it as separate types, so both are registered.
        qDBusRegisterMetaType<DBusMenuLayoutItem>();
        qDBusRegisterMetaType<DBusMenuItemProperties>();
        qDBusRegisterMetaType<DBusMenuItemPropertiesList>();
        qDBusRegisterMetaType<DBusMenuEvent>();
        qDBusRegisterMetaType<DBusMenuEventList>();
        qDBusRegisterMetaType<DBusMenuItemKeys>();
        qDBusRegisterMetaType<DBusMenuItemKeysList>();
        // No method names this type, but GetProperty() sends an empty one inside a variant as the
        // default for "shortcut", which needs the registration too.
        qDBusRegisterMetaType<DBusMenuShortcut>();
        // The adaptor's slots and signals name the lists by these aliases; QtDBus finds a
        // parameter's type by that name, and skips (does not export) a method it cannot resolve.
        qRegisterMetaType<DBusMenuItemPropertiesList>("nimbrel::DBusMenuItemPropertiesList");
        qRegisterMetaType<DBusMenuEventList>("nimbrel::DBusMenuEventList");
        qRegisterMetaType<DBusMenuItemKeysList>("nimbrel::DBusMenuItemKeysList");
        return true;
    }();
    (void)registered;
}

} // namespace nimbrel
