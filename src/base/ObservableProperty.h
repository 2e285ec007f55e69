// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

namespace nimbrel {

// Ends a subscription when it goes away.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : m_cancel(std::move(cancel)) {}
    Subscription(Subscription&& other) noexcept : m_cancel(std::exchange(other.m_cancel, {})) {}
    Subscription& operator=(Subscription&& other) noexcept
    {
        if (this != &other) {
            cancel();
            m_cancel = std::exchange(other.m_cancel, {});
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { cancel(); }

    void cancel()
    {
        if (auto cancel = std::exchange(m_cancel, {})) {
            cancel();
        }
    }

private:
    std::function<void()> m_cancel;
};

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
        if (!m_state->observers.empty()) {
            // Observers may subscribe or cancel while being told, so tell a snapshot of them.
            const auto observers = m_state->observers;
            for (const auto& [id, observer] : observers) {
                observer(value);
            }
        }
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
        const std::uint64_t id = ++m_state->nextID;
        m_state->observers.emplace(id, observer);
        observer(*m_value);
        return Subscription([weak = std::weak_ptr<State>(m_state), id] {
            if (auto state = weak.lock()) {
                state->observers.erase(id);
            }
        });
    }

private:
    struct State {
        std::uint64_t nextID = 0;
        std::map<std::uint64_t, Observer> observers;
    };

    std::optional<T> m_own;
    T* m_value;
    Observer m_stored;
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace nimbrel
