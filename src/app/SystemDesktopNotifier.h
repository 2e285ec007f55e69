// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DesktopNotifying.h"

#include <memory>
#include <thread>

#include <QObject>

namespace nimbrel {

// Notifications through the session bus's org.freedesktop.Notifications. Asked with libdbus on
// a connection of its own, on a thread of its own: notifications are rare, so neither program
// keeps a bus connection for them, and a server that is slow to start never holds up the panel.
// Without a server, nothing is shown and `done` hears so.
class SystemDesktopNotifier : public DesktopNotifying {
public:
    SystemDesktopNotifier();
    // Waits for a notification on its way (the call's timeout bounds it).
    ~SystemDesktopNotifier() override;

    void notify(std::string title, std::string body, Delivered done) override;

private:
    // Where answers are delivered: on the thread that made the notifier. Destroyed after the
    // worker has ended, taking any answer still queued with it.
    std::unique_ptr<QObject> m_receiver;
    std::jthread m_worker;
};

} // namespace nimbrel
