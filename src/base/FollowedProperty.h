// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Observers.h"

#include <utility>

namespace nimbrel {

// Another object's value, shown to this object's subscribers without a copy of its own: it reads
// the owner's storage, and announces the value each time the owner says it stored a change. The
// storage must outlive the property. Belongs to one thread; neither copied nor moved.
template <typename T>
class FollowedProperty {
public:
    using Observer = typename Observers<T>::Observer;

    explicit FollowedProperty(const T& storage) : m_value(&storage) {}
    FollowedProperty(const FollowedProperty&) = delete;
    FollowedProperty& operator=(const FollowedProperty&) = delete;

    const T& get() const { return *m_value; }

    // The owner stored a new value.
    void announce() const { m_observers.tell(*m_value); }

    [[nodiscard]] Subscription subscribe(Observer observer)
    {
        return m_observers.add(std::move(observer), *m_value);
    }

private:
    const T* m_value;
    Observers<T> m_observers;
};

} // namespace nimbrel
