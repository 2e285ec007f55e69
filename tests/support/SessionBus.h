// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TemporaryDirectory.h"

#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>

namespace nimbrel::testing {

// A private D-Bus session bus for one test process: its own dbus-daemon, ended with the object.
class SessionBus {
public:
    // Whether the bus starts the services installed on the machine when they are called.
    enum class Activation { installed, none };
    // Who may connect: the daemon's own user, as on a desktop, or any user, as on a session bus
    // shared by mistake.
    enum class Users { owner, any };

    explicit SessionBus(Activation activation = Activation::installed, Users users = Users::owner);
    ~SessionBus();
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    // The bus address; absent when no daemon could be started (then unavailableReason says why).
    const std::optional<std::string>& address() const { return m_address; }
    const std::string& unavailableReason() const { return m_reason; }

private:
    std::unique_ptr<TemporaryDirectory> m_configuration;
    std::string m_configurationArgument;
    pid_t m_daemon = -1;
    std::optional<std::string> m_address;
    std::string m_reason;
};

} // namespace nimbrel::testing
