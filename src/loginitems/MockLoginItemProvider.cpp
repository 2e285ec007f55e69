// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "MockLoginItemProvider.h"

namespace nimbrel {

// Stands in for the desktop with a status held in memory. Registering and unregistering count the
// call, then either throw the error set for them or move the status, so a caller can arrange a
// failure beforehand and read the counts afterwards. One mutex guards all the state, and each
// method takes it for its whole body; since it is not recursive, no method may call another while
// holding it.
MockLoginItemProvider::MockLoginItemProvider(LoginItemStatus initialStatus)
    : m_simulatedStatus(initialStatus)
{}

LoginItemStatus MockLoginItemProvider::status() const
{
    std::lock_guard lock(m_mutex);
    return m_simulatedStatus;
}

// Changes the status without touching the counts, as a change made outside the program would.
void MockLoginItemProvider::setSimulatedStatus(LoginItemStatus status)
{
    std::lock_guard lock(m_mutex);
    m_simulatedStatus = status;
}

void MockLoginItemProvider::register_()
{
    std::lock_guard lock(m_mutex);
    // Counted before the possible throw, so failed attempts are included.
    ++m_registerCount;
    if (m_shouldThrowOnRegister) {
        // Throws a copy and leaves the status as it was. The stored error stays, so each later
        // call fails too until it is cleared; the lock is released as the exception leaves.
        throw *m_shouldThrowOnRegister;
    }
    m_simulatedStatus = LoginItemStatus::enabled;
}

void MockLoginItemProvider::unregister()
{
    std::lock_guard lock(m_mutex);
    ++m_unregisterCount;
    if (m_shouldThrowOnUnregister) {
        throw *m_shouldThrowOnUnregister;
    }
    // Set whatever the status was before, so notFound and requiresApproval end here as well.
    m_simulatedStatus = LoginItemStatus::notRegistered;
}

void MockLoginItemProvider::openSystemSettingsLoginItems()
{
    std::lock_guard lock(m_mutex);
    ++m_openSettingsCount;
}

int MockLoginItemProvider::registerCount() const
{
    std::lock_guard lock(m_mutex);
    return m_registerCount;
}

// Lets the count start again from a chosen number, such as 0 between two steps.
void MockLoginItemProvider::setRegisterCount(int count)
{
    std::lock_guard lock(m_mutex);
    m_registerCount = count;
}

int MockLoginItemProvider::unregisterCount() const
{
    std::lock_guard lock(m_mutex);
    return m_unregisterCount;
}

void MockLoginItemProvider::setUnregisterCount(int count)
{
    std::lock_guard lock(m_mutex);
    m_unregisterCount = count;
}

int MockLoginItemProvider::openSettingsCount() const
{
    std::lock_guard lock(m_mutex);
    return m_openSettingsCount;
}

void MockLoginItemProvider::setOpenSettingsCount(int count)
{
    std::lock_guard lock(m_mutex);
    m_openSettingsCount = count;
}

std::optional<LoginItemError> MockLoginItemProvider::shouldThrowOnRegister() const
{
    std::lock_guard lock(m_mutex);
    // Returned as a copy, which stays valid after the lock is released.
    return m_shouldThrowOnRegister;
}

void MockLoginItemProvider::setShouldThrowOnRegister(std::optional<LoginItemError> error)
{
    std::lock_guard lock(m_mutex);
    // An empty optional makes registering succeed again.
    m_shouldThrowOnRegister = std::move(error);
}

std::optional<LoginItemError> MockLoginItemProvider::shouldThrowOnUnregister() const
{
    std::lock_guard lock(m_mutex);
    return m_shouldThrowOnUnregister;
}

void MockLoginItemProvider::setShouldThrowOnUnregister(std::optional<LoginItemError> error)
{
    std::lock_guard lock(m_mutex);
    // Independent of the error for registering, so one direction can fail while the other works.
    m_shouldThrowOnUnregister = std::move(error);
}

} // namespace nimbrel
