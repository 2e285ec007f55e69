// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "LinuxStatusItem.h"

#include "StatusNotifierItem.h"
#include "TrayIconStatusItem.h"
#include "XAppStatusIcon.h"
#include "base/AppLogger.h"

#include <algorithm>

#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>

namespace nimbrel {

// Keeps one status item visible through up to three presenters: the status-notifier item, which
// exists from the start, and an XApp icon and a tray fallback, both made later. Bus events and two
// single-shot timers decide when the later ones appear and when the fallback goes. Apart from the
// title guide, each value set is stored and passed to the presenters that exist, and catchUp
// replays the stored values to one just made. m_menuRead and m_fallbackForApplets tie the wait for
// an applet to the removal of its tray icon.
LinuxStatusItem::LinuxStatusItem(QDBusConnection connection, FallbackFactory fallback,
                                 std::chrono::milliseconds fallbackDelay,
                                 std::chrono::milliseconds appletWait)
    : m_connection(std::move(connection)),
      m_makeFallback(fallback ? std::move(fallback)
                              : [] { return std::make_unique<TrayIconStatusItem>(); }),
      m_statusNotifierItem(std::make_unique<StatusNotifierItem>(m_connection))
{
    m_fallbackTimer.setSingleShot(true);
    m_fallbackTimer.setInterval(fallbackDelay);
    connect(&m_fallbackTimer, &QTimer::timeout, this, &LinuxStatusItem::showFallback);
    m_appletTimer.setSingleShot(true);
    m_appletTimer.setInterval(appletWait);
    connect(&m_appletTimer, &QTimer::timeout, this, &LinuxStatusItem::appletsTookNothing);
    connect(m_statusNotifierItem.get(), &StatusNotifierItem::takenByWatcher, this, [this] {
        // A repeated signal must not restart a running wait, and no wait is needed once a menu was
        // read or a fallback is up.
        if (m_statusNotifierItem->host().passesItemsToApplets && !m_menuRead &&
            !m_appletTimer.isActive() && !m_fallback) {
            m_appletTimer.start();
        }
    });
    connect(m_statusNotifierItem.get(), &StatusNotifierItem::menuRead, this,
            &LinuxStatusItem::menuRead);

    if (!m_statusNotifierItem->isExported()) {
        // No session bus to speak of: the tray is the only way onto the panel.
        m_fallbackTimer.start();
        // Nothing below runs without an export, so the bus interface is not used and no service
        // watcher is made.
        return;
    }
    // An XApp status applet announces itself with a name in its namespace.
    m_monitorWatcher = new QDBusServiceWatcher(
        QString::fromLatin1(XAppStatusIcon::monitorNamespace) + QLatin1Char('*'), m_connection,
        QDBusServiceWatcher::WatchForRegistration, this);
    connect(m_monitorWatcher, &QDBusServiceWatcher::serviceRegistered, this,
            &LinuxStatusItem::showXAppStatusIcon);
    // Asked after the watcher above is in place, so an applet that registers in between is still
    // noticed. The call is asynchronous and does not hold up the constructor; a failed reply
    // counts as an empty list.
    auto* names = new QDBusPendingCallWatcher(
        m_connection.interface()->asyncCall(QStringLiteral("ListNames")), this);
    connect(names, &QDBusPendingCallWatcher::finished, this, [this, names] {
        names->deleteLater();
        const QString prefix =
            QString::fromLatin1(XAppStatusIcon::monitorNamespace) + QLatin1Char('.');
        const QDBusPendingReply<QStringList> reply = *names;
        const QStringList found = reply.isError() ? QStringList() : reply.value();
        if (std::any_of(found.begin(), found.end(),
                        [&](const QString& name) { return name.startsWith(prefix); })) {
            showXAppStatusIcon();
        }
    });

    const QString watcher = QString::fromLatin1(StatusNotifierItem::watcherService);
    m_watcherWatcher = new QDBusServiceWatcher(watcher, m_connection,
                                               QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_watcherWatcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                watcherOwnerChanged(newOwner);
            });
    // Checked after the owner watch is set up. If a watcher arrives before the delay ends,
    // watcherOwnerChanged stops the timer and no tray icon appears.
    if (!m_connection.interface()->isServiceRegistered(watcher)) {
        m_fallbackTimer.start();
    }
}

LinuxStatusItem::~LinuxStatusItem()
{
    if (!m_ownConnectionName.isEmpty()) {
        // Closed once the members and watchers holding it are gone, right after this.
        QDBusConnection::disconnectFromBus(m_ownConnectionName);
    }
}

std::unique_ptr<LinuxStatusItem> LinuxStatusItem::onItsOwnConnection()
{
    // Each connection needs a name of its own, since Qt hands back the existing connection for a
    // name already in use. The first item gets nimbrel-status-item-1, the second
    // nimbrel-status-item-2.
    static int made = 0;
    const QString name = QStringLiteral("nimbrel-status-item-%1").arg(++made);
    auto item = std::make_unique<LinuxStatusItem>(
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, name));
    // Set only here, so the destructor leaves a connection passed in by a caller open.
    item->m_ownConnectionName = name;
    return item;
}

void LinuxStatusItem::watcherOwnerChanged(const QString& newOwner)
{
    // A new watcher's applets read the menu afresh.
    m_menuRead = false;
    m_appletTimer.stop();
    // A tray icon already up now stands in for the lost watcher, so a later menu read must not
    // remove it as the applets' substitute.
    m_fallbackForApplets = false;
    if (newOwner.isEmpty()) {
        m_fallbackTimer.start();
        return;
    }
    // The status-notifier item registers itself with the new watcher.
    m_fallbackTimer.stop();
    m_fallback.reset();
}

void LinuxStatusItem::appletsTookNothing()
{
    if (m_fallback) {
        return;
    }
    qCInfo(AppLogger::menuBar())
        << "The status-notifier watcher passes items on to indicator applets, and no panel has "
           "one that took the item; it shows in the system tray instead.";
    showFallback();
    // Stays false when showFallback held back because the XApp icon is shown; there is then no
    // tray icon for menuRead to remove.
    m_fallbackForApplets = m_fallback != nullptr;
}

void LinuxStatusItem::menuRead()
{
    // Remembered until the watcher's owner changes, so a later takenByWatcher from the same
    // watcher starts no new wait.
    m_menuRead = true;
    m_appletTimer.stop();
    // An applet came after all: the item is on its panel, and a tray icon would be a second copy.
    if (m_fallbackForApplets) {
        m_fallbackForApplets = false;
        m_fallback.reset();
    }
}

void LinuxStatusItem::showXAppStatusIcon()
{
    // Both the name list and the service watcher can lead here, for the same applet or for
    // several, and one icon is enough.
    if (m_xappStatusIcon) {
        return;
    }
    m_xappStatusIcon = std::make_unique<XAppStatusIcon>(m_connection);
    // The icon gets its content before it is shown, so that it does not appear empty.
    catchUp(*m_xappStatusIcon);
    const bool shown = m_xappStatusIcon->show();
    m_statusNotifierItem->setXAppIconShown(shown);
    if (shown) {
        // The applet shows the item: a tray icon beside it would be a second copy.
        m_fallbackTimer.stop();
        m_fallback.reset();
    }
}

void LinuxStatusItem::showFallback()
{
    // Reached from either timer. An existing fallback is kept, and a shown XApp icon makes one
    // needless.
    if (m_fallback || (m_xappStatusIcon && m_xappStatusIcon->isShown())) {
        return;
    }
    m_fallback = m_makeFallback();
    catchUp(*m_fallback);
}

bool LinuxStatusItem::isOnAPanel() const
{
    // Any one presenter is enough. Being watched does not count by itself where the watcher passes
    // items on: with the menu unread this is false, until an applet reads it or the tray icon is
    // on a panel.
    if ((m_xappStatusIcon && m_xappStatusIcon->isShown()) ||
        (m_fallback && m_fallback->isOnAPanel())) {
        return true;
    }
    return m_statusNotifierItem->isWatched() &&
           (!m_statusNotifierItem->host().passesItemsToApplets || m_menuRead);
}

void LinuxStatusItem::catchUp(StatusItemPresenting& presenter) const
{
    presenter.setPresentation(m_presentation);
    // Without a menu set so far, the presenter is given none rather than an empty one.
    if (m_menu) {
        presenter.setMenu(*m_menu);
    }
    presenter.setIconGraph(m_iconGraph);
    presenter.setTitle(m_runs, m_plainText);
    presenter.setToolTip(m_toolTip);
}

void LinuxStatusItem::forEachPresenter(const std::function<void(StatusItemPresenting&)>& call)
{
    // The status-notifier item exists for the whole life of this object; the other two are null
    // until they are needed.
    call(*m_statusNotifierItem);
    if (m_xappStatusIcon) {
        call(*m_xappStatusIcon);
    }
    if (m_fallback) {
        call(*m_fallback);
    }
}

void LinuxStatusItem::setMenu(MenuModel menu)
{
    // Stored before it is passed on, so that a presenter made later gets the same menu through
    // catchUp.
    m_menu = menu;
    forEachPresenter([&](StatusItemPresenting& presenter) { presenter.setMenu(menu); });
}

void LinuxStatusItem::setTitle(const std::vector<TitleRun>& runs, const std::string& plainText)
{
    m_runs = runs;
    m_plainText = plainText;
    forEachPresenter([&](StatusItemPresenting& presenter) { presenter.setTitle(runs, plainText); });
}

void LinuxStatusItem::setTitleGuide(const std::string& widestPlainText)
{
    // Only the status-notifier item's label keeps a width by a guide; the others are drawn to
    // fit.
    m_statusNotifierItem->setTitleGuide(widestPlainText);
}

void LinuxStatusItem::setToolTip(const std::string& toolTip)
{
    m_toolTip = toolTip;
    forEachPresenter([&](StatusItemPresenting& presenter) { presenter.setToolTip(toolTip); });
}

void LinuxStatusItem::setPresentation(PanelPresentation presentation)
{
    m_presentation = presentation;
    forEachPresenter(
        [&](StatusItemPresenting& presenter) { presenter.setPresentation(presentation); });
}

void LinuxStatusItem::setIconGraph(const IconGraph& graph)
{
    m_iconGraph = graph;
    forEachPresenter([&](StatusItemPresenting& presenter) { presenter.setIconGraph(graph); });
}

} // namespace nimbrel
