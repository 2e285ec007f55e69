// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "apps/ApplicationIdentifying.h"
#include "apps/ApplicationTrafficTable.h"
#include "apps/TcpSocketsReading.h"
#include "apps/TcpTrafficSampler.h"
#include "measurement/SpeedMeasurement.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace nimbrel {

// Who is using the connection, measured each second while someone looks: made when the table is
// shown and dropped when it closes, so that no socket is read while nobody looks.
class ApplicationTrafficMeter {
public:
    ApplicationTrafficMeter(std::unique_ptr<TcpSocketsReading> sockets,
                            std::unique_ptr<ApplicationIdentifying> identifier);

    // The running system's sockets and applications; nothing, with the reason in `error`, when
    // the kernel's socket diagnostics cannot be opened.
    static std::unique_ptr<ApplicationTrafficMeter> open(std::string& error);

    // Samples the sockets and adds what they carried since the previous call, with what the
    // interface measured over the same `elapsedSeconds` (absent while nothing is measured). The
    // first call only sets where counting starts.
    void measure(double elapsedSeconds, std::optional<InterfaceRates> measured);

    // Measures once for each new measurement of the panel's (`latest`, as published; `measuring`
    // while its path is up); true when the table has a new second.
    bool follow(const std::optional<SpeedMeasurement>& latest, bool measuring);

    const ApplicationTrafficTable& table() const { return m_table; }
    // Whether a second has been measured since the first look.
    bool hasMeasured() const { return m_measured; }

private:
    std::unique_ptr<TcpSocketsReading> m_sockets;
    std::unique_ptr<ApplicationIdentifying> m_identifier;
    TcpTrafficSampler m_sampler;
    ApplicationTrafficTable m_table;
    bool m_measured = false;
    std::optional<std::uint64_t> m_followedTime;
};

} // namespace nimbrel
