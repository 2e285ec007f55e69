// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MenuBarContent.h"
#include "PanelTitle.h"
#include "StatusItemPresenting.h"
#include "panelstate/PanelStatePublishing.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QMetaObject>
#include <QObject>

namespace nimbrel {

// Owns the status item: shows the published panel state as its title, redrawn only when the
// content changes, with the menu "Settings..." and "Quit Nimbrel".
class MenuBarManager : public QObject {
    Q_OBJECT

public:
    using StatusItemFactory = std::function<std::unique_ptr<StatusItemPresenting>()>;

    MenuBarManager(std::shared_ptr<PanelStatePublishing> coordinator,
                   StatusItemFactory statusItems);
    ~MenuBarManager() override;

    void start();
    void stop();
    void updateContent();
    // While a widget of the desktop's own shows the title, the status item is withdrawn, so that
    // the panel shows the speed once; it comes back when no widget shows it any more.
    void setShownElsewhere(bool shown);
    bool isShownElsewhere() const { return m_shownElsewhere; }
    // Whether the speed is on a panel: through a widget of the desktop's own, or the status item.
    bool isOnAPanel() const
    {
        return m_shownElsewhere || (m_statusItem && m_statusItem->isOnAPanel());
    }

    void handleSettingsAction();
    void handleActivityAction();
    void handleQuitAction();

    // How "Settings..." opens the settings window, "Network Activity..." the activity window,
    // and how "Quit Nimbrel" asks to quit.
    std::function<void()> onOpenSettings;
    std::function<void()> onOpenActivity;
    std::function<void()> onQuit;

    StatusItemPresenting* statusItem() const { return m_statusItem.get(); }
    const std::optional<MenuBarContent>& lastRenderedContent() const
    {
        return m_lastRenderedContent;
    }
    std::int64_t renderCount() const { return m_renderCount; }
    bool isRunning() const { return m_isRunning; }
    // The title and tooltip as the status item was last given them, for the desktop's own panel
    // widgets; empty before the first state.
    const PanelTitle& panelTitle() const { return m_panelTitle; }
    const std::string& toolTip() const { return m_lastToolTip; }

Q_SIGNALS:
    // Sent after the new value is kept, only when it differs from the last one.
    void panelTitleChanged(const nimbrel::PanelTitle& title);
    void toolTipChanged(const std::string& toolTip);

private:
    void createStatusItem();
    void show(const PanelState& state);
    // Sends the tooltip when its text is new.
    void showToolTip(std::string text);

    std::shared_ptr<PanelStatePublishing> m_coordinator;
    StatusItemFactory m_statusItems;
    std::unique_ptr<StatusItemPresenting> m_statusItem;
    std::optional<MenuBarContent> m_lastRenderedContent;
    PanelTitle m_panelTitle;
    IconGraph m_iconGraph;
    std::string m_lastToolTip;
    // What the status item was last told of the two panel preferences.
    std::optional<PanelPresentation> m_presentation;
    std::optional<bool> m_steadyWidth;
    std::int64_t m_renderCount = 0;
    bool m_isRunning = false;
    bool m_shownElsewhere = false;
    QMetaObject::Connection m_subscription;
};

} // namespace nimbrel
