// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "LaunchAtLoginManaging.h"
#include "LoginItemProviding.h"
#include "base/ObservableProperty.h"
#include "preferences/PreferencesStore.h"

#include <memory>
#include <optional>
#include <string>

#include <QCoroTask>
#include <QObject>

namespace nimbrel {

// What the settings window binds to for launching at login: the desktop's status, whether a
// change is under way and the last error. The stored `launchAtLogin` preference always records
// what the desktop reports, never merely what was asked for. Main thread only.
class LoginItemManager : public QObject, public LaunchAtLoginManaging {
    Q_OBJECT

public:
    // Without a provider, the desktop's own (the XDG autostart entry).
    explicit LoginItemManager(
        std::shared_ptr<LoginItemProviding> provider = nullptr,
        std::shared_ptr<PreferencesStore> preferencesStore = std::make_shared<PreferencesStore>());

    // Each sends stateChanged() once a new value is stored.
    ObservableProperty<LoginItemStatus> status{LoginItemStatus::notRegistered,
                                               signalsState<LoginItemStatus>()};
    ObservableProperty<std::optional<std::string>> lastErrorMessage{
        std::nullopt, signalsState<std::optional<std::string>>()};
    ObservableProperty<bool> isProcessing{false, signalsState<bool>()};

    bool isEnabled() const override { return status.get() == LoginItemStatus::enabled; }
    // Registers or unregisters only when the desktop's state differs from the wish; fails with
    // the provider's error, after showing it and re-reading the status.
    QCoro::Task<> setEnabled(bool enabled) override;
    void refreshStatus();
    void openSystemSettings();

    const std::shared_ptr<LoginItemProviding>& provider() const { return m_provider; }

Q_SIGNALS:
    // The status, the processing flag or the error changed; sent after it is stored.
    void stateChanged();

private:
    template <typename T>
    typename ObservableProperty<T>::Observer signalsState()
    {
        return [this](const T&) {
            Q_EMIT stateChanged();
        };
    }
    void storeStatus(LoginItemStatus current);

    std::shared_ptr<LoginItemProviding> m_provider;
    std::shared_ptr<PreferencesStore> m_preferencesStore;
};

} // namespace nimbrel
