// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DBusMenuTypes.h"
#include "menubar/MenuBarMenuBuilder.h"

#include <functional>

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusVariant>
#include <QObject>

namespace nimbrel {

// Serves a MenuModel as com.canonical.dbusmenu, the menu protocol that status-notifier hosts
// call: item 0 is the root, the model's items follow as 1, 2, 3, ... Every call is answered at
// once, with a value or an error, whatever a caller sends.
class DBusMenuExporter : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
    Q_PROPERTY(uint Version READ version)
    Q_PROPERTY(QString TextDirection READ textDirection)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(QStringList IconThemePath READ iconThemePath)

public:
    // Registers the D-Bus types first, then itself at `objectPath`; whether that worked is kept
    // for isExported().
    DBusMenuExporter(QDBusConnection connection, QString objectPath, QObject* parent = nullptr);
    ~DBusMenuExporter() override;

    bool isExported() const { return m_exported; }
    void setMenu(MenuModel menu);
    // Called each time a host reads the menu's layout, as a host that takes the item does.
    void setLayoutReadHandler(std::function<void()> handler) { m_layoutRead = std::move(handler); }

    uint version() const { return 3; }
    QString textDirection() const { return QStringLiteral("ltr"); }
    QString status() const { return QStringLiteral("normal"); }
    QStringList iconThemePath() const { return {}; }

public Q_SLOTS:
    // An unknown `parentId` gives an empty layout, not an error. The items are flat, so a depth of
    // 1 and one of -1 give the same answer.
    uint GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                   nimbrel::DBusMenuLayoutItem& layout);
    nimbrel::DBusMenuItemPropertiesList GetGroupProperties(const QList<int>& ids,
                                                           const QStringList& propertyNames);
    QDBusVariant GetProperty(int id, const QString& name);
    void Event(int id, const QString& eventId, const QDBusVariant& data, uint timestamp);
    // Returns the unknown ids; known ones in the same list are still handled.
    QList<int> EventGroup(const nimbrel::DBusMenuEventList& events);
    bool AboutToShow(int id);
    QList<int> AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors);

Q_SIGNALS:
    void ItemsPropertiesUpdated(const nimbrel::DBusMenuItemPropertiesList& updatedProperties,
                                const nimbrel::DBusMenuItemKeysList& removedProperties);
    void LayoutUpdated(uint revision, int parent);
    void ItemActivationRequested(int id, uint timestamp);

private:
    // `id` must have passed hasItem(): id 3 reads index 2, and `at` throws beyond the end. Empty
    // `names` means every property.
    QVariantMap propertiesOf(int id, const QStringList& names) const;
    // With three items, ids 0 to 3 exist and 4 does not.
    bool hasItem(int id) const;
    void replyWithError(const QString& name, const QString& message);
    // Queues a copy of the item's action, which therefore outlives a setMenu() in between.
    void activate(int id);

    QDBusConnection m_connection;
    QString m_objectPath;
    bool m_exported = false;
    MenuModel m_menu;
    uint m_revision = 1;
    std::function<void()> m_layoutRead;
};

} // namespace nimbrel
