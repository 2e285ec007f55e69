// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "LinuxStatusItem.h"

#include "StatusNotifierItem.h"
#include "TrayIconStatusItem.h"

#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>

namespace nimbrel {

LinuxStatusItem::LinuxStatusItem(QDBusConnection connection, FallbackFactory fallback,
                                 std::chrono::milliseconds fallbackDelay)
    : m_connection(std::move(connection)),
      m_makeFallback(fallback ? std::move(fallback)
                              : [] { return std::make_unique<TrayIconStatusItem>(); }),
      m_statusNotifierItem(std::make_unique<StatusNotifierItem>(m_connection))
{
    m_fallbackTimer.setSingleShot(true);
    m_fallbackTimer.setInterval(fallbackDelay);
    connect(&m_fallbackTimer, &QTimer::timeout, this, &LinuxStatusItem::showFallback);

    if (!m_statusNotifierItem->isExported()) {
        // No session bus to speak of: the tray is the only way onto the panel.
        m_fallbackTimer.start();
        return;
    }
    const QString watcher = QString::fromLatin1(StatusNotifierItem::watcherService);
    m_watcherWatcher = new QDBusServiceWatcher(watcher, m_connection,
                                               QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_watcherWatcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                watcherOwnerChanged(newOwner);
            });
    if (!m_connection.interface()->isServiceRegistered(watcher)) {
        m_fallbackTimer.start();
    }
}

LinuxStatusItem::~LinuxStatusItem() = default;

void LinuxStatusItem::watcherOwnerChanged(const QString& newOwner)
{
    if (newOwner.isEmpty()) {
        m_fallbackTimer.start();
        return;
    }
    // The status-notifier item registers itself with the new watcher.
    m_fallbackTimer.stop();
    m_fallback.reset();
}

void LinuxStatusItem::showFallback()
{
    if (m_fallback) {
        return;
    }
    m_fallback = m_makeFallback();
    m_fallback->setPresentation(m_presentation);
    if (m_menu) {
        m_fallback->setMenu(*m_menu);
    }
    m_fallback->setTitle(m_runs, m_plainText);
    m_fallback->setToolTip(m_toolTip);
}

void LinuxStatusItem::setMenu(MenuModel menu)
{
    m_menu = menu;
    m_statusNotifierItem->setMenu(menu);
    if (m_fallback) {
        m_fallback->setMenu(std::move(menu));
    }
}

void LinuxStatusItem::setTitle(const std::vector<TitleRun>& runs, const std::string& plainText)
{
    m_runs = runs;
    m_plainText = plainText;
    m_statusNotifierItem->setTitle(runs, plainText);
    if (m_fallback) {
        m_fallback->setTitle(runs, plainText);
    }
}

void LinuxStatusItem::setTitleGuide(const std::string& widestPlainText)
{
    // Only text labels keep a width; the painted tray icon fits its slot.
    m_statusNotifierItem->setTitleGuide(widestPlainText);
}

void LinuxStatusItem::setToolTip(const std::string& toolTip)
{
    m_toolTip = toolTip;
    m_statusNotifierItem->setToolTip(toolTip);
    if (m_fallback) {
        m_fallback->setToolTip(toolTip);
    }
}

void LinuxStatusItem::setPresentation(PanelPresentation presentation)
{
    m_presentation = presentation;
    m_statusNotifierItem->setPresentation(presentation);
    if (m_fallback) {
        m_fallback->setPresentation(presentation);
    }
}

} // namespace nimbrel
