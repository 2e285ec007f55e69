// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoginItemManager.h"

#include "base/PlatformTexts.h"
#include "linux/SystemLoginItemProvider.h"

namespace nimbrel {

// Keeps three things in step: the provider's status, the observable copy of it and the stored
// preference. Construction reads the provider at once and overwrites the preference with what it
// finds; later changes go to the provider first, and the status is then read back instead of
// assumed. A null provider is replaced by the system one, but the preferences store must not be
// null.
LoginItemManager::LoginItemManager(std::shared_ptr<LoginItemProviding> provider,
                                   std::shared_ptr<PreferencesStore> preferencesStore)
    : m_provider(provider ? std::move(provider) : std::make_shared<SystemLoginItemProvider>()),
      m_preferencesStore(std::move(preferencesStore))
{
    const LoginItemStatus initial = m_provider->status();
    status.set(initial);
    m_preferencesStore->setLaunchAtLogin(initial == LoginItemStatus::enabled);
}

void LoginItemManager::storeStatus(LoginItemStatus current)
{
    status.set(current);
    m_preferencesStore->setLaunchAtLogin(current == LoginItemStatus::enabled);
}

void LoginItemManager::refreshStatus()
{
    storeStatus(m_provider->status());
}

QCoro::Task<> LoginItemManager::setEnabled(bool enabled)
{
    isProcessing.set(true);
    lastErrorMessage.set(std::nullopt);
    // Asked afresh, since the state may have changed outside this object since the last reading.
    const LoginItemStatus current = m_provider->status();
    std::exception_ptr failure;
    std::string description;
    try {
        // With approval pending or the entry not found, enabling registers again.
        if (enabled && current != LoginItemStatus::enabled) {
            m_provider->register_();
        } else if (!enabled && current != LoginItemStatus::notRegistered) {
            // Also when the desktop switched it off or the program has gone.
            m_provider->unregister();
        }
    } catch (const LoginItemError& error) {
        // Held rather than rethrown at once, so that the status and the processing flag are
        // settled before the caller sees the error.
        failure = std::current_exception();
        description = error.localizedDescription();
    } catch (const std::exception& error) {
        failure = std::current_exception();
        description = error.what();
    }
    if (failure) {
        lastErrorMessage.set(description);
        // The attempt may have changed something before it failed.
        refreshStatus();
        isProcessing.set(false);
        std::rethrow_exception(failure);
    }
    storeStatus(m_provider->status());
    // The provider raised no error, yet the item is not enabled: the task completes normally and
    // the message alone tells the user.
    if (status.get() == LoginItemStatus::requiresApproval) {
        lastErrorMessage.set(std::string(PlatformTexts::loginItemRequiresApproval));
    }
    isProcessing.set(false);
    co_return;
}

void LoginItemManager::openSystemSettings()
{
    m_provider->openSystemSettingsLoginItems();
}

} // namespace nimbrel
