// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "StatusNotifierItemExport.h"

#include <QMutexLocker>
#include <QtGlobal>

namespace nimbrel {

QDBusArgument& operator<<(QDBusArgument& argument, const StatusNotifierPixmap& pixmap)
{
    argument.beginStructure();
    argument << pixmap.width << pixmap.height << pixmap.data;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, StatusNotifierPixmap& pixmap)
{
    argument.beginStructure();
    argument >> pixmap.width >> pixmap.height >> pixmap.data;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const StatusNotifierToolTip& toolTip)
{
    argument.beginStructure();
    argument << toolTip.iconName << toolTip.pixmaps << toolTip.title << toolTip.description;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, StatusNotifierToolTip& toolTip)
{
    argument.beginStructure();
    argument >> toolTip.iconName >> toolTip.pixmaps >> toolTip.title >> toolTip.description;
    argument.endStructure();
    return argument;
}

StatusNotifierItemExport::StatusNotifierItemExport(QObject* owner, QDBusObjectPath menu,
                                                   MenuOpening openMenu)
    : m_menu(std::move(menu)), m_owner(owner), m_openMenu(std::move(openMenu))
{}

void StatusNotifierItemExport::publish(StatusNotifierItemValues values)
{
    const QMutexLocker lock(&m_mutex);
    m_values = std::move(values);
}

void StatusNotifierItemExport::detach()
{
    const QMutexLocker lock(&m_mutex);
    m_owner = nullptr;
    m_openMenu = nullptr;
}

QString StatusNotifierItemExport::iconName() const
{
    return read(&StatusNotifierItemValues::iconName);
}

QString StatusNotifierItemExport::iconThemePath() const
{
    return read(&StatusNotifierItemValues::iconThemePath);
}

StatusNotifierPixmapList StatusNotifierItemExport::iconPixmap() const
{
    return read(&StatusNotifierItemValues::iconPixmap);
}

StatusNotifierToolTip StatusNotifierItemExport::toolTip() const
{
    m_toolTipRead = true;
    return read(&StatusNotifierItemValues::toolTip);
}

QString StatusNotifierItemExport::label() const
{
    return read(&StatusNotifierItemValues::label);
}

QString StatusNotifierItemExport::labelGuide() const
{
    return read(&StatusNotifierItemValues::labelGuide);
}

// The item is only a menu. Hosts that honour ItemIsMenu open it themselves; the others (KDE
// Plasma) call Activate on a left click and open the menu when it fails, as they do for the
// items of libayatana-appindicator. A successful empty answer would make the click do nothing.
void StatusNotifierItemExport::refuseActivation()
{
    if (calledFromDBus()) {
        sendErrorReply(QDBusError::NotSupported,
                       QStringLiteral("Nimbrel's item is a menu; open it instead"));
    }
}

void StatusNotifierItemExport::Activate(int x, int y)
{
    const QMutexLocker lock(&m_mutex);
    if (m_values.activateOpensMenu && m_owner && m_openMenu) {
        // On the owner's thread, and on a later turn there: the host waits for this answer, and
        // a menu grabs the pointer.
        QMetaObject::invokeMethod(
            m_owner, [open = m_openMenu, at = QPoint(x, y)] { open(at); }, Qt::QueuedConnection);
        return;
    }
    refuseActivation();
}

void StatusNotifierItemExport::SecondaryActivate(int, int)
{
    refuseActivation();
}

void StatusNotifierItemExport::ContextMenu(int, int) {}
void StatusNotifierItemExport::Scroll(int, const QString&) {}

void StatusNotifierItemExport::ProvideXdgActivationToken(const QString& token)
{
    // Qt's Wayland platform takes the token from here when a window next asks to be activated.
    qputenv("XDG_ACTIVATION_TOKEN", token.toUtf8());
}

} // namespace nimbrel
