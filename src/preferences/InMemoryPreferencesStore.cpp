// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "InMemoryPreferencesStore.h"

namespace nimbrel {

// Loads and saves the whole record as a copy under one mutex, and both coroutines release it
// before co_return, so a resumed caller never runs under the lock.
QCoro::Task<AppPreferences> InMemoryPreferencesStore::loadPreferences()
{
    std::unique_lock lock(m_mutex);
    AppPreferences preferences = m_preferences;
    lock.unlock();
    co_return preferences;
}

QCoro::Task<> InMemoryPreferencesStore::savePreferences(AppPreferences preferences)
{
    {
        std::lock_guard lock(m_mutex);
        m_preferences = preferences;
    }
    co_return;
}

} // namespace nimbrel
