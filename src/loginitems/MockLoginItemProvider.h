// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "LoginItemProviding.h"

#include <mutex>
#include <optional>

namespace nimbrel {

// A scripted desktop: its status, its failures and how often it was asked. Every field is guarded
// by one lock, so tests may drive it from any thread.
class MockLoginItemProvider : public LoginItemProviding {
public:
    explicit MockLoginItemProvider(LoginItemStatus initialStatus = LoginItemStatus::notRegistered);

    LoginItemStatus status() const override;
    void setSimulatedStatus(LoginItemStatus status);
    // Registering sets `enabled`, unregistering `notRegistered`, unless an error is scripted.
    void register_() override;
    void unregister() override;
    void openSystemSettingsLoginItems() override;

    int registerCount() const;
    void setRegisterCount(int count);
    int unregisterCount() const;
    void setUnregisterCount(int count);
    int openSettingsCount() const;
    void setOpenSettingsCount(int count);
    std::optional<LoginItemError> shouldThrowOnRegister() const;
    void setShouldThrowOnRegister(std::optional<LoginItemError> error);
    std::optional<LoginItemError> shouldThrowOnUnregister() const;
    void setShouldThrowOnUnregister(std::optional<LoginItemError> error);

private:
    mutable std::mutex m_mutex;
    LoginItemStatus m_simulatedStatus;
    int m_registerCount = 0;
    int m_unregisterCount = 0;
    int m_openSettingsCount = 0;
    std::optional<LoginItemError> m_shouldThrowOnRegister;
    std::optional<LoginItemError> m_shouldThrowOnUnregister;
};

} // namespace nimbrel
