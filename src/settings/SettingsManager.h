#pragma once

#include "SettingsTab.h"
#include "app/ApplicationCoordinator.h"
#include "app/ObservableProperty.h"
#include "loginitems/LoginItemManager.h"
#include "offlinedocs/DocumentationDocument.h"
#include "preferences/PreferencesStore.h"

#include <memory>
#include <optional>

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace nimbrel {

// Owns the settings window and the state its views share: the preferences as the window shows
// them, the selected tab and the document open in the reader. Every change the user makes goes
// through it: stored, saved, and handed to the coordinator. Main thread only.
class SettingsManager : public QObject {
    Q_OBJECT

public:
    // Without a login-item manager, one over the desktop's own provider and this store.
    SettingsManager(std::weak_ptr<ApplicationCoordinator> coordinator,
                    std::shared_ptr<PreferencesStore> preferencesStore,
                    std::shared_ptr<LoginItemManager> loginItemManager = nullptr);
    ~SettingsManager() override;

    ObservableProperty<AppPreferences> preferences{AppPreferences::defaults()};
    ObservableProperty<SettingsTab> selectedTab{SettingsTab::preferences};
    ObservableProperty<std::optional<DocumentationDocument>> viewingDocument{std::nullopt};

    const std::shared_ptr<LoginItemManager>& loginItemManager() const { return m_loginItemManager; }
    const std::shared_ptr<PreferencesStore>& preferencesStore() const { return m_preferencesStore; }
    QWidget* window() const { return m_window; }
    bool isWindowOpen() const;

    // Creates the window on first use; afterwards brings the same one forward.
    void showSettingsWindow();
    // Closes the window and forgets it; the next show builds a new one.
    void closeSettingsWindow();
    // The user closed the window: it is kept, hidden, with its views and state.
    void windowWillClose();

    void updatePreferences(const AppPreferences& preferences);
    void updateDisplayMode(DisplayMode mode);
    void updateBothDirectionsStyle(BothDirectionsStyle style);
    void updateManualDirection(NetworkDirection direction);
    void updateSingleDirectionArrowStyle(SingleDirectionArrowStyle style);
    // Returns at once; the preferences follow when the desktop has answered.
    void updateLaunchAtLogin(bool enabled);
    // Waits for the desktop; the stored choice becomes what it reports, success or not.
    QCoro::Task<> updateLaunchAtLoginAndWait(bool enabled);

Q_SIGNALS:
    // Before any of the manager's state changes, and when the window is closed by the user.
    void objectWillChange();

private:
    // Changes one field of the shown preferences and updates with the result.
    template <typename T>
    void updateField(T AppPreferences::*field, T value);

    std::weak_ptr<ApplicationCoordinator> m_coordinator;
    std::shared_ptr<PreferencesStore> m_preferencesStore;
    std::shared_ptr<LoginItemManager> m_loginItemManager;
    QPointer<QWidget> m_window;
    std::vector<Subscription> m_subscriptions;
};

} // namespace nimbrel
