#pragma once

#include "base/ObservableProperty.h"

#include <vector>

#include <QWidget>

class QVBoxLayout;

namespace nimbrel {

class SettingsManager;

// The settings window's content: the tab selector and the Preferences, Documentation and About
// tabs, or the document reader while a document is open. It keeps no state of its own; it is
// rebuilt from the settings manager (and its login-item manager) whenever either announces a
// change, and every user action is a call on one of them.
class SettingsView : public QWidget {
    Q_OBJECT

public:
    explicit SettingsView(SettingsManager& manager, QWidget* parent = nullptr);

    // The widget tree as it stands; replaced on every rebuild.
    QWidget* content() const { return m_content; }
    // Rebuilds now rather than on the next turn of the event loop.
    void rebuild();

private:
    void scheduleRebuild();
    QWidget* makeTabSelector();
    QWidget* makePreferencesTab();
    QWidget* makeModeControls();
    QWidget* makeGeneralSection();
    QWidget* makeDocumentationTab();

    SettingsManager& m_manager;
    QVBoxLayout* m_layout = nullptr;
    QWidget* m_content = nullptr;
    bool m_rebuildScheduled = false;
    std::vector<Subscription> m_subscriptions;
};

} // namespace nimbrel
