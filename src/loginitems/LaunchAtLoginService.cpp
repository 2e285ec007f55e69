// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "LaunchAtLoginService.h"

namespace nimbrel {

// Chooses between two sources on each call: the login-item manager when one was given, otherwise
// the preferences store, which must then not be null.
LaunchAtLoginService::LaunchAtLoginService(std::shared_ptr<PreferencesStore> preferencesStore,
                                           std::shared_ptr<LoginItemManager> loginItemManager)
    : m_preferencesStore(std::move(preferencesStore)),
      m_loginItemManager(std::move(loginItemManager))
{}

bool LaunchAtLoginService::isEnabled() const
{
    if (m_loginItemManager) {
        return m_loginItemManager->isEnabled();
    }
    return m_preferencesStore->getLaunchAtLogin();
}

QCoro::Task<> LaunchAtLoginService::setEnabled(bool enabled)
{
    if (m_loginItemManager) {
        // A failure in the manager passes through to whoever awaits this task.
        co_await m_loginItemManager->setEnabled(enabled);
        // The manager records the resulting state itself; going on would store the mere wish.
        co_return;
    }
    m_preferencesStore->setLaunchAtLogin(enabled);
}

} // namespace nimbrel
