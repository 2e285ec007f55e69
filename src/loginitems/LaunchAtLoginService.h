// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "LaunchAtLoginManaging.h"
#include "LoginItemManager.h"
#include "preferences/PreferencesStore.h"

#include <memory>

namespace nimbrel {

// Launch at login behind the narrow interface: through a login-item manager when there is one,
// otherwise only as the stored wish, without touching the desktop.
class LaunchAtLoginService : public LaunchAtLoginManaging {
public:
    explicit LaunchAtLoginService(
        std::shared_ptr<PreferencesStore> preferencesStore = std::make_shared<PreferencesStore>(),
        std::shared_ptr<LoginItemManager> loginItemManager = nullptr);

    bool isEnabled() const override;
    QCoro::Task<> setEnabled(bool enabled) override;

private:
    std::shared_ptr<PreferencesStore> m_preferencesStore;
    std::shared_ptr<LoginItemManager> m_loginItemManager;
};

} // namespace nimbrel
