// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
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

// The subscribers of one value, each told in the order it subscribed. Observers may subscribe or
// cancel while being told; a subscription may outlive the set.
template <typename T>
class Observers {
public:
    using Observer = std::function<void(const T&)>;

    bool empty() const { return m_state->observers.empty(); }

    // The new subscriber hears `current` at once.
    [[nodiscard]] Subscription add(Observer observer, const T& current)
    {
        const std::uint64_t id = ++m_state->nextID;
        m_state->observers.emplace(id, observer);
        observer(current);
        return Subscription([weak = std::weak_ptr<State>(m_state), id] {
            if (auto state = weak.lock()) {
                state->observers.erase(id);
            }
        });
    }

    void tell(const T& value) const
    {
        if (m_state->observers.empty()) {
            return;
        }
        // A snapshot, since those told may change the set.
        const auto observers = m_state->observers;
        for (const auto& [id, observer] : observers) {
            observer(value);
        }
    }

private:
    struct State {
        std::uint64_t nextID = 0;
        std::map<std::uint64_t, Observer> observers;
    };

    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace nimbrel
