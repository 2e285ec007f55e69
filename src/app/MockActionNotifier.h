// SPDX-FileCopyrightText: 2027 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ActionNotifying.h"

#include <utility>
#include <vector>

namespace nimbrel {

// A scripted notifier: keeps what it was asked to show, with its action, and answers at once,
// delivered or not as scripted.
class MockActionNotifier : public ActionNotifying {
public:
    struct Notification {
        std::string title;
        std::string body;
        std::optional<Action> action;
    };

    void notify(std::string title, std::string body, std::optional<Action> action,
                Delivered done) override
    {
        ++notifyCallCount;
        notifications.push_back({std::move(title), std::move(body), std::move(action)});
        done(delivers);
    }

    bool delivers = true;
    int notifyCallCount = 0;
    std::vector<Notification> notifications;
};

} // namespace nimbrel
