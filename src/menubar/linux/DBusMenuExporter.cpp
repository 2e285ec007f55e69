// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "DBusMenuExporter.h"

#include <vector>

#include <QTimer>

namespace nimbrel {

namespace {

QVariantMap filtered(QVariantMap properties, const QStringList& names)
{
    if (names.isEmpty()) {
        return properties;
    }
    QVariantMap kept;
    for (const auto& name : names) {
        if (properties.contains(name)) {
            kept.insert(name, properties.value(name));
        }
    }
    return kept;
}

} // namespace

DBusMenuExporter::DBusMenuExporter(QDBusConnection connection, QString objectPath, QObject* parent)
    : QObject(parent), m_connection(std::move(connection)), m_objectPath(std::move(objectPath))
{
    registerDBusMenuTypes();
    m_exported = m_connection.registerObject(m_objectPath, this,
                                             QDBusConnection::ExportAllSlots |
                                                 QDBusConnection::ExportAllSignals |
                                                 QDBusConnection::ExportAllProperties);
}

DBusMenuExporter::~DBusMenuExporter()
{
    if (m_exported) {
        m_connection.unregisterObject(m_objectPath);
    }
}

void DBusMenuExporter::setMenu(MenuModel menu)
{
    m_menu = std::move(menu);
    ++m_revision;
    Q_EMIT LayoutUpdated(m_revision, 0);
}

bool DBusMenuExporter::hasItem(int id) const
{
    return id >= 0 && id <= static_cast<int>(m_menu.items.size());
}

QVariantMap DBusMenuExporter::propertiesOf(int id, const QStringList& names) const
{
    QVariantMap properties;
    if (id == 0) {
        properties.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
        return filtered(properties, names);
    }
    const auto& item = m_menu.items.at(static_cast<std::size_t>(id - 1));
    if (item.kind == MenuModel::Item::Kind::separator) {
        properties.insert(QStringLiteral("type"), QStringLiteral("separator"));
        return filtered(properties, names);
    }
    properties.insert(QStringLiteral("label"), QString::fromStdString(item.label));
    properties.insert(QStringLiteral("enabled"), static_cast<bool>(item.action));
    properties.insert(QStringLiteral("visible"), true);
    // No "shortcut": a panel's menu takes no keys of ours, and hosts built on libdbusmenu-gtk
    // attach every shortcut to an accelerator group they never made, logging a GTK critical for
    // each item on every start (Budgie's panel, the Ayatana applets).
    return filtered(properties, names);
}

uint DBusMenuExporter::GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                                 DBusMenuLayoutItem& layout)
{
    layout = DBusMenuLayoutItem{};
    if (!hasItem(parentId)) {
        return m_revision;
    }
    if (m_layoutRead) {
        m_layoutRead();
    }
    layout.id = parentId;
    layout.properties = propertiesOf(parentId, propertyNames);
    // Only the root has children; a depth of 0 asks for none.
    if (parentId == 0 && recursionDepth != 0) {
        for (int id = 1; id <= static_cast<int>(m_menu.items.size()); ++id) {
            layout.children.append(DBusMenuLayoutItem{id, propertiesOf(id, propertyNames), {}});
        }
    }
    return m_revision;
}

DBusMenuItemPropertiesList DBusMenuExporter::GetGroupProperties(const QList<int>& ids,
                                                                const QStringList& propertyNames)
{
    // Each item once, in the order first asked for; unknown ids are skipped. The answer is done
    // as soon as every item is in it, however long the list.
    const int itemCount = static_cast<int>(m_menu.items.size()) + 1;
    std::vector<bool> answered(static_cast<std::size_t>(itemCount), false);
    DBusMenuItemPropertiesList result;
    for (const int id : ids) {
        if (result.size() == itemCount) {
            break;
        }
        if (hasItem(id) && !answered[static_cast<std::size_t>(id)]) {
            answered[static_cast<std::size_t>(id)] = true;
            result.append(DBusMenuItemProperties{id, propertiesOf(id, propertyNames)});
        }
    }
    return result;
}

void DBusMenuExporter::replyWithError(const QString& name, const QString& message)
{
    // A call made from C++ (a test) has no caller to answer.
    if (calledFromDBus()) {
        sendErrorReply(name, message);
    }
}

QDBusVariant DBusMenuExporter::GetProperty(int id, const QString& name)
{
    if (!hasItem(id)) {
        replyWithError(QStringLiteral("com.canonical.dbusmenu.UnknownId"),
                       QStringLiteral("There is no menu item %1").arg(id));
        return {};
    }
    if (const QVariantMap properties = propertiesOf(id, {name}); properties.contains(name)) {
        return QDBusVariant(properties.value(name));
    }
    // What the protocol means by a property the item does not set.
    static const QVariantMap protocolDefaults{
        {QStringLiteral("type"), QStringLiteral("standard")},
        {QStringLiteral("label"), QString()},
        {QStringLiteral("enabled"), true},
        {QStringLiteral("visible"), true},
        {QStringLiteral("icon-name"), QString()},
        {QStringLiteral("icon-data"), QByteArray()},
        {QStringLiteral("shortcut"), QVariant::fromValue(DBusMenuShortcut{})},
        {QStringLiteral("toggle-type"), QString()},
        {QStringLiteral("toggle-state"), -1},
        {QStringLiteral("children-display"), QString()},
        {QStringLiteral("disposition"), QStringLiteral("normal")},
        {QStringLiteral("accessible-desc"), QString()},
    };
    if (const auto found = protocolDefaults.find(name); found != protocolDefaults.end()) {
        return QDBusVariant(found.value());
    }
    replyWithError(QDBusError::errorString(QDBusError::InvalidArgs),
                   QStringLiteral("There is no property %1").arg(name));
    return {};
}

void DBusMenuExporter::activate(int id)
{
    if (id <= 0 || !hasItem(id)) {
        return;
    }
    auto action = m_menu.items.at(static_cast<std::size_t>(id - 1)).action;
    if (action) {
        // After the D-Bus reply has gone out: an action may end the program.
        QTimer::singleShot(0, this, std::move(action));
    }
}

void DBusMenuExporter::Event(int id, const QString& eventId, const QDBusVariant&, uint)
{
    if (eventId == QStringLiteral("clicked")) {
        activate(id);
    }
}

QList<int> DBusMenuExporter::EventGroup(const DBusMenuEventList& events)
{
    QList<int> idErrors;
    for (const auto& event : events) {
        if (!hasItem(event.id)) {
            idErrors.append(event.id);
        } else if (event.eventId == QStringLiteral("clicked")) {
            activate(event.id);
        }
    }
    return idErrors;
}

bool DBusMenuExporter::AboutToShow(int)
{
    // The menu never changes while shown: nothing to update.
    return false;
}

QList<int> DBusMenuExporter::AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors)
{
    idErrors.clear();
    for (const int id : ids) {
        if (!hasItem(id)) {
            idErrors.append(id);
        }
    }
    return {};
}

} // namespace nimbrel
