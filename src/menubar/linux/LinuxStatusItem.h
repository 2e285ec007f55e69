// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "menubar/StatusItemPresenting.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QDBusConnection>
#include <QObject>
#include <QTimer>

class QDBusServiceWatcher;

namespace nimbrel {

class StatusNotifierItem;
class XAppStatusIcon;

// The status item on Linux: a StatusNotifierItem while a watcher is on the session bus, and a
// tray icon while none is. The fallback waits a moment before it appears, so that a panel that
// restarts (its watcher leaving and coming back) does not make an icon flash in another tray.
// Where the watcher only passes items on to indicator applets (the Ayatana service) and none has
// taken the item a while after it registered, the tray stands in as well, until one does.
// Where an XApp status applet runs (Cinnamon's panel), an XApp status icon shows the item there
// natively, with its label, in place of the status-notifier item that applet would get.
class LinuxStatusItem : public QObject, public StatusItemPresenting {
    Q_OBJECT

public:
    using FallbackFactory = std::function<std::unique_ptr<StatusItemPresenting>()>;
    static constexpr std::chrono::milliseconds defaultFallbackDelay{2000};
    // How long a watcher that passes items on to indicator applets is given for one of them to
    // take the item (read its menu) before the tray stands in: short of the 10 s after which the
    // user is told that nothing shows the item.
    static constexpr std::chrono::milliseconds defaultAppletWait{8000};

    explicit LinuxStatusItem(QDBusConnection connection = QDBusConnection::sessionBus(),
                             FallbackFactory fallback = {},
                             std::chrono::milliseconds fallbackDelay = defaultFallbackDelay,
                             std::chrono::milliseconds appletWait = defaultAppletWait);
    ~LinuxStatusItem() override;

    // An item on a session-bus connection of its own, which ends with it: every watcher follows
    // a connection's end, also one that took the item by object path and would go on listing it
    // while the program's main connection stays (GNOME's AppIndicator extension).
    static std::unique_ptr<LinuxStatusItem> onItsOwnConnection();

    void setMenu(MenuModel menu) override;
    void setTitle(const std::vector<TitleRun>& runs, const std::string& plainText) override;
    void setTitleGuide(const std::string& widestPlainText) override;
    void setToolTip(const std::string& toolTip) override;
    void setPresentation(PanelPresentation presentation) override;
    void setIconGraph(const IconGraph& graph) override;
    // Shown by an XApp applet, by a watcher's panel (by one of its applets, for a watcher that
    // passes items on), or in a tray.
    bool isOnAPanel() const override;

    StatusNotifierItem* statusNotifierItem() const { return m_statusNotifierItem.get(); }
    // While an XApp status applet is on the bus.
    XAppStatusIcon* xappStatusIcon() const { return m_xappStatusIcon.get(); }
    // The tray icon, while it stands in.
    StatusItemPresenting* fallback() const { return m_fallback.get(); }

private:
    void watcherOwnerChanged(const QString& newOwner);
    void showFallback();
    void appletsTookNothing();
    void menuRead();
    void showXAppStatusIcon();
    // Gives a presenter that appears what the item shows now.
    void catchUp(StatusItemPresenting& presenter) const;
    void forEachPresenter(const std::function<void(StatusItemPresenting&)>& call);

    QDBusConnection m_connection;
    // The name of the connection this item owns, if it does.
    QString m_ownConnectionName;
    FallbackFactory m_makeFallback;
    std::unique_ptr<StatusNotifierItem> m_statusNotifierItem;
    std::unique_ptr<XAppStatusIcon> m_xappStatusIcon;
    QDBusServiceWatcher* m_monitorWatcher = nullptr;
    std::unique_ptr<StatusItemPresenting> m_fallback;
    QDBusServiceWatcher* m_watcherWatcher = nullptr;
    QTimer m_fallbackTimer;
    // Runs from the registration with a watcher that passes items on to applets until one of
    // them reads the menu.
    QTimer m_appletTimer;
    bool m_menuRead = false;
    // Whether the fallback stands in beside a watcher, for want of an applet.
    bool m_fallbackForApplets = false;
    // What the fallback shows when it appears.
    std::optional<MenuModel> m_menu;
    std::vector<TitleRun> m_runs;
    std::string m_plainText;
    IconGraph m_iconGraph;
    std::string m_toolTip;
    PanelPresentation m_presentation = PanelPresentation::automatic;
};

} // namespace nimbrel
