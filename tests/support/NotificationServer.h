// SPDX-FileCopyrightText: 2027 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TemporaryDirectory.h"

#include <string>
#include <utility>
#include <vector>

#include <QProcess>

namespace nimbrel::testing {

// A real notification server, dunst, on the session bus the process is given and an X display of
// its own; its history tells what it was given. Ended with the object.
class NotificationServer {
public:
    NotificationServer() = default;
    ~NotificationServer();
    NotificationServer(const NotificationServer&) = delete;
    NotificationServer& operator=(const NotificationServer&) = delete;

    // False, with the reason, when it cannot run here.
    bool start();
    const std::string& unavailableReason() const { return m_reason; }

    // The summary and body of every notification the server was given, the newest first; closes
    // those still shown, as the server keeps only closed ones in its history.
    std::vector<std::pair<std::string, std::string>> received();
    // Does what a click on the newest notification shown does: its default action.
    void click();

private:
    TemporaryDirectory m_configuration;
    QProcess m_display;
    QProcess m_server;
    std::string m_reason;
};

} // namespace nimbrel::testing
