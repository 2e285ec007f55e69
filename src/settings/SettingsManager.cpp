// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "SettingsManager.h"

#include "ClosableWindow.h"
#include "SettingsView.h"

#include <utility>

#include <QGuiApplication>
#include <QScreen>

namespace nimbrel {

// Connects the settings window to the object that publishes the preferences and the one that edits
// them. Reads go to the published state, while a change passes through edit() to the editor and
// comes back as a published signal, so no preference is stored here. The scroll positions kept
// here outlast the window they came from. The publisher is held by reference and must outlive this
// object; the editor and usage history are held weakly and may go first.
SettingsManager::SettingsManager(const PanelStatePublishing& published,
                                 std::weak_ptr<PreferencesEditing> editor,
                                 std::shared_ptr<LoginItemManager> loginItemManager)
    : preferences(published.panelState().preferences), m_published(published),
      m_editor(std::move(editor)),
      m_loginItemManager(loginItemManager ? std::move(loginItemManager)
                                          : std::make_shared<LoginItemManager>())
{
    connect(&published, &PanelStatePublishing::panelStateChanged, this,
            &SettingsManager::publishedStateChanged);
    connect(&published, &PanelStatePublishing::preferencesChanged, this,
            [this](const AppPreferences& value) {
                preferences.announce();
                Q_EMIT preferencesChanged(value);
            });
}

SettingsManager::~SettingsManager() = default;

bool SettingsManager::isWindowOpen() const
{
    return m_windows.isOpen();
}

void SettingsManager::showSettingsWindow()
{
    // Centred each time it opens.
    m_windows.show([this] {
        auto* window = new ClosableWindow(new SettingsView(*this), [this] { windowWillClose(); });
        window->setWindowTitle(QStringLiteral("Nimbrel Settings"));
        window->resize(500, 560);
        window->setMinimumSize(460, 500);
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            // Moving the centre keeps the size: on a free area of 1920 by 1040 at the origin, a
            // 500 by 560 window lands at 710, 240.
            QRect frame = window->frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            window->move(frame.topLeft());
        }
        return window;
    });
}

void SettingsManager::closeSettingsWindow()
{
    m_windows.close();
}

void SettingsManager::windowWillClose()
{
    // The window is still handling its own close here, so it must not be destroyed before that
    // returns.
    m_windows.closing();
}

int SettingsManager::scrollPosition(SettingsTab tab) const
{
    const auto found = m_scrollPositions.find(tab);
    return found == m_scrollPositions.end() ? 0 : found->second;
}

void SettingsManager::rememberScrollPosition(SettingsTab tab, int position)
{
    m_scrollPositions[tab] = position;
}

// Does nothing once the editor is gone. The edits built in this class capture their value by
// reference, so they are good only until this call returns.
void SettingsManager::edit(const PreferencesEditing::Edit& edit)
{
    // The shown preferences follow when the coordinator publishes the result.
    if (const auto editor = m_editor.lock()) {
        editor->editPreferences(edit);
    }
}

std::vector<NetworkInterface> SettingsManager::presentInterfaces() const
{
    return m_interfaceListing ? m_interfaceListing() : std::vector<NetworkInterface>{};
}

void SettingsManager::updatePreferences(const AppPreferences& newPreferences)
{
    edit([&newPreferences](AppPreferences& current) { current = newPreferences; });
}

void SettingsManager::updateDisplayMode(DisplayMode mode)
{
    updatePreference(&AppPreferences::displayMode, mode);
}

void SettingsManager::updateBothDirectionsStyle(BothDirectionsStyle style)
{
    updatePreference(&AppPreferences::bothDirectionsStyle, style);
}

void SettingsManager::updateManualDirection(NetworkDirection direction)
{
    updatePreference(&AppPreferences::manualDirection, direction);
}

void SettingsManager::updateSingleDirectionArrowStyle(SingleDirectionArrowStyle style)
{
    updatePreference(&AppPreferences::singleDirectionArrowStyle, style);
}

void SettingsManager::updateLaunchAtLogin(bool enabled)
{
    // The returned task is dropped: the coroutine has already started and runs on without it.
    updateLaunchAtLoginAndWait(enabled);
}

QCoro::Task<> SettingsManager::updateLaunchAtLoginAndWait(bool enabled)
{
    // The manager may be destroyed during the wait, so the coroutine keeps a guarded pointer to it
    // and its own share of the login-item manager.
    QPointer<SettingsManager> self(this);
    const auto loginItems = m_loginItemManager;
    try {
        co_await loginItems->setEnabled(enabled);
    } catch (...) {
        // The login-item manager shows its own error.
    }
    if (!self) {
        co_return;
    }
    // Reached after a failure too: if turning it on throws and the desktop still reports off,
    // false is stored.
    updatePreference(&AppPreferences::launchAtLogin, loginItems->isEnabled());
}

std::optional<UsageReport> SettingsManager::usageReport() const
{
    const auto history = m_usageHistory.lock();
    return history ? history->usageReport() : std::nullopt;
}

std::optional<std::string> SettingsManager::forgetUsageHistory() const
{
    const auto history = m_usageHistory.lock();
    // An empty result means success, so a missing history has to answer with a reason.
    return history ? history->forgetUsageHistory()
                   : std::optional<std::string>("no usage is recorded");
}

} // namespace nimbrel
