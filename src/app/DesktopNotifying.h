// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>

namespace nimbrel {

// Shows desktop notifications.
class DesktopNotifying {
public:
    // Whether a notification server took it.
    using Delivered = std::function<void(bool delivered)>;

    virtual ~DesktopNotifying() = default;

    // Returns at once; `done` is called later, on the calling thread, unless the notifier ends
    // first. One notification at a time: the next is asked for after `done`.
    virtual void notify(std::string title, std::string body, Delivered done) = 0;
};

} // namespace nimbrel
