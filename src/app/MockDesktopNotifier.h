// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DesktopNotifying.h"

#include <utility>
#include <vector>

namespace nimbrel {

// A scripted notifier: keeps what it was asked to show and answers at once, delivered or not as
// scripted.
class MockDesktopNotifier : public DesktopNotifying {
public:
    struct Notification {
        std::string title;
        std::string body;
    };

    void notify(std::string title, std::string body, Delivered done) override
    {
        ++notifyCallCount;
        notifications.push_back({std::move(title), std::move(body)});
        done(delivers);
    }

    bool delivers = true;
    int notifyCallCount = 0;
    std::vector<Notification> notifications;
};

} // namespace nimbrel
