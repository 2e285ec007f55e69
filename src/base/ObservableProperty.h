// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Observers.h"

#include <concepts>
#include <functional>
#include <optional>
#include <utility>

namespace nimbrel {

// A value that announces every assignment to its subscribers, on the assigning thread, before the
// new value is stored, also when it does not change; a new subscriber hears the current value at
// once. Its owner may also be told once a changed value is stored (`stored`), to send its own
// typed signal, which the program's views follow. The value may live in the property, or in a
// record of its owner's (`storage`, which must outlive the property), so that the owner keeps one
// copy of it. Belongs to one thread; neither copied nor moved.
template <typename T>
class ObservableProperty {
public:
    using Observer = std::function<void(const T&)>;

    explicit ObservableProperty(T initial, Observer stored = nullptr)
        : m_own(std::move(initial)), m_value(&*m_own), m_stored(std::move(stored))
    {}
    explicit ObservableProperty(std::reference_wrapper<T> storage, Observer stored = nullptr)
        : m_value(&storage.get()), m_stored(std::move(stored))
    {}
    ObservableProperty(const ObservableProperty&) = delete;
    ObservableProperty& operator=(const ObservableProperty&) = delete;

    const T& get() const { return *m_value; }

    void set(T value)
    {
        m_observers.tell(value);
        bool changed = true;
        if constexpr (std::equality_comparable<T>) {
            changed = m_stored && !(*m_value == value);
        }
        *m_value = std::move(value);
        if (m_stored && changed) {
            m_stored(*m_value);
        }
    }

    [[nodiscard]] Subscription subscribe(Observer observer)
    {
        return m_observers.add(std::move(observer), *m_value);
    }

private:
    std::optional<T> m_own;
    T* m_value;
    Observer m_stored;
    Observers<T> m_observers;
};

} // namespace nimbrel
