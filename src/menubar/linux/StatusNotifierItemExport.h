// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <functional>

#include <QDBusArgument>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QMutex>
#include <QObject>
#include <QPoint>

namespace nimbrel {

// (iiay): an icon image, ARGB32 in network byte order.
struct StatusNotifierPixmap {
    int width = 0;
    int height = 0;
    QByteArray data;
};
using StatusNotifierPixmapList = QList<StatusNotifierPixmap>;

// (sa(iiay)ss)
struct StatusNotifierToolTip {
    QString iconName;
    StatusNotifierPixmapList pixmaps;
    QString title;
    QString description;
};

QDBusArgument& operator<<(QDBusArgument& argument, const StatusNotifierPixmap& pixmap);
const QDBusArgument& operator>>(const QDBusArgument& argument, StatusNotifierPixmap& pixmap);
QDBusArgument& operator<<(QDBusArgument& argument, const StatusNotifierToolTip& toolTip);
const QDBusArgument& operator>>(const QDBusArgument& argument, StatusNotifierToolTip& toolTip);

// What the status-notifier item shows that changes, as its owner last published it.
struct StatusNotifierItemValues {
    QString iconName;
    QString iconThemePath;
    StatusNotifierPixmapList iconPixmap;
    StatusNotifierToolTip toolTip;
    QString label;
    QString labelGuide;
    // Whether Activate opens the item's own menu (for hosts that leave it to the item) instead
    // of being refused.
    bool activateOpensMenu = false;
};

// The status-notifier item's object on the bus. Icon-only panels read the icon back after every
// change, each second while data flows; answered from the owner's thread, each read would wake
// Qt D-Bus's connection thread, then the owner's, then the connection thread again to send the
// answer. Moved to the connection's thread, this object answers there from the values the owner
// published (painted already), and hands the owner only what a click asks of it.
class StatusNotifierItemExport : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId)
    Q_PROPERTY(QString IconName READ iconName)
    Q_PROPERTY(QString IconThemePath READ iconThemePath)
    Q_PROPERTY(nimbrel::StatusNotifierPixmapList IconPixmap READ iconPixmap)
    Q_PROPERTY(QString OverlayIconName READ emptyText)
    Q_PROPERTY(nimbrel::StatusNotifierPixmapList OverlayIconPixmap READ emptyPixmaps)
    Q_PROPERTY(QString AttentionIconName READ emptyText)
    Q_PROPERTY(nimbrel::StatusNotifierPixmapList AttentionIconPixmap READ emptyPixmaps)
    Q_PROPERTY(nimbrel::StatusNotifierToolTip ToolTip READ toolTip)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    Q_PROPERTY(QDBusObjectPath Menu READ menu)
    Q_PROPERTY(QString XAyatanaLabel READ label)
    Q_PROPERTY(QString XAyatanaLabelGuide READ labelGuide)
    Q_PROPERTY(uint XAyatanaOrderingIndex READ orderingIndex)

public:
    using MenuOpening = std::function<void(QPoint)>;

    // `openMenu` runs on `owner`'s thread.
    StatusNotifierItemExport(QObject* owner, QDBusObjectPath menu, MenuOpening openMenu);

    void publish(StatusNotifierItemValues values);
    // Whether a host has read the tooltip since the last call.
    bool takeToolTipRead() { return m_toolTipRead.exchange(false); }
    // From the owner's thread, before it goes: no click reaches it after this.
    void detach();

    static QString category() { return QStringLiteral("ApplicationStatus"); }
    static QString id() { return QStringLiteral("nimbrel"); }
    static QString title() { return QStringLiteral("Nimbrel"); }
    static QString status() { return QStringLiteral("Active"); }
    static int windowId() { return 0; }
    QString iconName() const;
    QString iconThemePath() const;
    StatusNotifierPixmapList iconPixmap() const;
    static StatusNotifierPixmapList emptyPixmaps() { return {}; }
    static QString emptyText() { return {}; }
    StatusNotifierToolTip toolTip() const;
    static bool itemIsMenu() { return true; }
    QDBusObjectPath menu() const { return m_menu; }
    QString label() const;
    QString labelGuide() const;
    static uint orderingIndex() { return 0; }

public Q_SLOTS:
    void Activate(int x, int y);
    void SecondaryActivate(int x, int y);
    void ContextMenu(int x, int y);
    void Scroll(int delta, const QString& orientation);
    // Sent by hosts on Wayland before an activation: the token lets the window that the menu
    // opens next take the focus.
    void ProvideXdgActivationToken(const QString& token);

Q_SIGNALS:
    void NewTitle();
    void NewIcon();
    void NewAttentionIcon();
    void NewOverlayIcon();
    void NewToolTip();
    void NewStatus(const QString& status);
    void XAyatanaNewLabel(const QString& label, const QString& guide);

private:
    void refuseActivation();

    const QDBusObjectPath m_menu;
    // One value, copied under the lock; its text and bytes are shared, not copied.
    template <typename T>
    T read(T StatusNotifierItemValues::*field) const
    {
        const QMutexLocker lock(&m_mutex);
        return m_values.*field;
    }

    mutable QMutex m_mutex;
    StatusNotifierItemValues m_values;
    QObject* m_owner;
    MenuOpening m_openMenu;
    mutable std::atomic<bool> m_toolTipRead = false;
};

} // namespace nimbrel

Q_DECLARE_METATYPE(nimbrel::StatusNotifierPixmap)
Q_DECLARE_METATYPE(nimbrel::StatusNotifierToolTip)
