// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PanelNotice.h"
#include "SettingsTab.h"
#include "WindowHolder.h"
#include "base/FollowedProperty.h"
#include "base/ObservableProperty.h"
#include "loginitems/LoginItemManager.h"
#include "measurement/NetworkInterface.h"
#include "offlinedocs/DocumentationDocument.h"
#include "panelstate/PanelStatePublishing.h"
#include "preferences/PreferencesEditing.h"
#include "usage/UsageHistoryKeeping.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace nimbrel {

// Owns the settings window and the state its views share: the selected tab, the document open in
// the reader and where each tab was scrolled to. The preferences it shows are the coordinator's
// own, read where the coordinator stores them and announced when it publishes a change; every
// change the user makes is handed to the coordinator, which saves and publishes it. The window
// exists only while it is open: closing it releases its widgets, and the next one opens where this
// one was. Main thread only.
class SettingsManager : public QObject {
    Q_OBJECT

public:
    // Usually one object, the coordinator, both publishes and edits. Without a login-item
    // manager, one over the desktop's own provider.
    SettingsManager(const PanelStatePublishing& published, std::weak_ptr<PreferencesEditing> editor,
                    std::shared_ptr<LoginItemManager> loginItemManager = nullptr);
    ~SettingsManager() override;

    // The coordinator's preferences; preferencesChanged follows each change it publishes.
    FollowedProperty<AppPreferences> preferences;
    // Each sends its signal below once a new value is stored.
    ObservableProperty<SettingsTab> selectedTab{SettingsTab::preferences, [this](SettingsTab tab) {
                                                    Q_EMIT selectedTabChanged(tab);
                                                }};
    ObservableProperty<std::optional<DocumentationDocument>> viewingDocument{
        std::nullopt, [this](const std::optional<DocumentationDocument>& document) {
            Q_EMIT viewingDocumentChanged(document);
        }};
    // What the window says at its top while no panel shows the speed; set by the one who finds
    // that out, which also says what its button does (`onPanelNoticeAction`).
    ObservableProperty<std::optional<PanelNotice>> panelNotice{
        std::nullopt, [this](const std::optional<PanelNotice>& notice) {
            Q_EMIT panelNoticeChanged(notice);
        }};
    std::function<void()> onPanelNoticeAction;
    void takePanelNoticeAction()
    {
        if (onPanelNoticeAction) {
            onPanelNoticeAction();
        }
    }

    const std::shared_ptr<LoginItemManager>& loginItemManager() const { return m_loginItemManager; }
    // Why the latest save of the preferences failed, as the coordinator published it; absent
    // once one succeeds.
    const std::optional<std::string>& preferencesSaveError() const
    {
        return m_published.panelState().preferencesSaveError;
    }
    // Today's and this month's usage as the coordinator published it.
    const std::optional<UsageSummary>& usageSummary() const
    {
        return m_published.panelState().usage;
    }
    QWidget* window() const { return m_windows.window(); }
    bool isWindowOpen() const;

    // Creates the window when none is open; otherwise brings the open one forward.
    void showSettingsWindow();
    // Closes the window and releases it at once.
    void closeSettingsWindow();
    // The user closed the window: it is released once its close has been handled.
    void windowWillClose();

    int scrollPosition(SettingsTab tab) const;
    void rememberScrollPosition(SettingsTab tab, int position);

    // The interfaces present now, for the choice of the one to measure; none until a listing
    // is given (the program gives the kernel's links).
    using InterfaceListing = std::function<std::vector<NetworkInterface>()>;
    void setInterfaceListing(InterfaceListing listing) { m_interfaceListing = std::move(listing); }
    std::vector<NetworkInterface> presentInterfaces() const;

    // The usage's owner, for the Usage tab; without one the tab says nothing is recorded.
    void setUsageHistory(std::weak_ptr<UsageHistoryKeeping> history)
    {
        m_usageHistory = std::move(history);
    }
    std::optional<UsageReport> usageReport() const;
    // Why the history could not be forgotten, or nothing once it is.
    std::optional<std::string> forgetUsageHistory() const;

    void updatePreferences(const AppPreferences& preferences);
    // Asks the coordinator to change this one preference of its current ones; any preference of
    // the table. The named forms below are the settings view's.
    template <typename T>
    void updatePreference(T AppPreferences::*field, T value)
    {
        edit([field, &value](AppPreferences& current) { current.*field = value; });
    }
    void updateDisplayMode(DisplayMode mode);
    void updateBothDirectionsStyle(BothDirectionsStyle style);
    void updateManualDirection(NetworkDirection direction);
    void updateSingleDirectionArrowStyle(SingleDirectionArrowStyle style);
    // Returns at once; the preferences follow when the desktop has answered.
    void updateLaunchAtLogin(bool enabled);
    // Waits for the desktop; the stored choice becomes what it reports, success or not.
    QCoro::Task<> updateLaunchAtLoginAndWait(bool enabled);

Q_SIGNALS:
    // After the value is stored (the preferences, by the coordinator).
    void preferencesChanged(const nimbrel::AppPreferences& preferences);
    void selectedTabChanged(nimbrel::SettingsTab tab);
    void viewingDocumentChanged(const std::optional<nimbrel::DocumentationDocument>& document);
    void panelNoticeChanged(const std::optional<nimbrel::PanelNotice>& notice);
    // The coordinator published a new state (sent after it stored it).
    void publishedStateChanged();

private:
    void edit(const PreferencesEditing::Edit& edit);

    const PanelStatePublishing& m_published;

    std::weak_ptr<PreferencesEditing> m_editor;
    std::shared_ptr<LoginItemManager> m_loginItemManager;
    std::map<SettingsTab, int> m_scrollPositions;
    InterfaceListing m_interfaceListing;
    std::weak_ptr<UsageHistoryKeeping> m_usageHistory;
    // Last, so that it goes first: the views refer to this manager's members, and none may
    // outlive them, not even one about to go.
    WindowHolder m_windows;
};

} // namespace nimbrel
