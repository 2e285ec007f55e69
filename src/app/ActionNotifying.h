// SPDX-FileCopyrightText: 2027 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace nimbrel {

// Shows desktop notifications that may offer the user something to do.
class ActionNotifying {
public:
    // Whether a notification server took it.
    using Delivered = std::function<void(bool delivered)>;
    // A button on the notification, where the server shows them; also what a click on the
    // notification itself does.
    struct Action {
        std::string label;
        // Called on the calling thread when the user chooses it, while the notifier lives.
        std::function<void()> chosen;
    };

    virtual ~ActionNotifying() = default;

    // Returns at once; `done` is called later, on the calling thread, unless the notifier ends
    // first.
    virtual void notify(std::string title, std::string body, std::optional<Action> action,
                        Delivered done) = 0;
};

} // namespace nimbrel
