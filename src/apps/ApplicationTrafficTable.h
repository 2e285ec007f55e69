// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "apps/ApplicationIdentity.h"
#include "apps/TcpTrafficSampler.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace nimbrel {

// One row of the table: the application's rates in the latest second and what it carried since
// the table began.
struct ApplicationRow {
    ApplicationIdentity application;
    double downloadBytesPerSecond = 0;
    double uploadBytesPerSecond = 0;
    std::uint64_t totalDownloadBytes = 0;
    std::uint64_t totalUploadBytes = 0;

    friend bool operator==(const ApplicationRow&, const ApplicationRow&) = default;
};

// What the interface measured over the same second, as the panel shows it.
struct InterfaceRates {
    double downloadBytesPerSecond = 0;
    double uploadBytesPerSecond = 0;
};

// Who used the connection: a row for each application seen since the table began, busiest
// first, and what the interface carried beyond their TCP payload (UDP, QUIC, the headers of
// every packet), so that the rows add up to the panel's figures.
class ApplicationTrafficTable {
public:
    ApplicationTrafficTable();

    // One sample's bytes over `elapsedSeconds`; `measured` absent while the panel measures
    // nothing, when the remainder is nought.
    void add(const std::vector<ApplicationBytes>& bytes, double elapsedSeconds,
             std::optional<InterfaceRates> measured);

    // By the latest second's rate, then by the total, then by name.
    const std::vector<ApplicationRow>& rows() const { return m_rows; }
    const ApplicationRow& other() const { return m_other; }

    // One line of JSON: {"applications": [...], "other": {...}}.
    std::string json() const;
    // The table as text for a terminal, `width` columns wide at most.
    std::string text(std::size_t width) const;

private:
    std::vector<ApplicationRow> m_rows;
    ApplicationRow m_other;
    // Bytes since the table began: what the interface carried, and what the rows hold.
    struct Bytes {
        double download = 0;
        double upload = 0;
    };
    Bytes m_measured;
    Bytes m_applications;
};

} // namespace nimbrel
