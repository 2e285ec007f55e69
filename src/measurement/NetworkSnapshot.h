// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "NetworkInterface.h"
#include "base/Clocks.h"

#include <cstdint>
#include <optional>

namespace nimbrel {

// One reading of one interface's cumulative byte counters.
class NetworkSnapshot {
public:
    NetworkSnapshot(std::uint64_t receivedBytes, std::uint64_t transmittedBytes,
                    WallClock::time_point timestamp, std::uint64_t monotonicTimeNanoseconds,
                    std::optional<NetworkInterface> interface);
    // Stamped with the wall clock and the monotonic clock as of now.
    NetworkSnapshot(std::uint64_t receivedBytes, std::uint64_t transmittedBytes,
                    std::optional<NetworkInterface> interface);

    // Both counters 0, stamped at the Unix epoch and monotonic instant 0, without interface.
    static NetworkSnapshot zero();

    std::uint64_t receivedBytes() const { return m_receivedBytes; }
    std::uint64_t transmittedBytes() const { return m_transmittedBytes; }
    // Informational only; intervals are measured on the monotonic clock.
    WallClock::time_point timestamp() const { return m_timestamp; }
    std::uint64_t monotonicTimeNanoseconds() const { return m_monotonicTimeNanoseconds; }
    const std::optional<NetworkInterface>& interface() const { return m_interface; }

    friend bool operator==(const NetworkSnapshot&, const NetworkSnapshot&) = default;

private:
    std::uint64_t m_receivedBytes;
    std::uint64_t m_transmittedBytes;
    WallClock::time_point m_timestamp;
    std::uint64_t m_monotonicTimeNanoseconds;
    std::optional<NetworkInterface> m_interface;
};

} // namespace nimbrel

template <>
struct std::hash<nimbrel::NetworkSnapshot> {
    std::size_t operator()(const nimbrel::NetworkSnapshot& snapshot) const noexcept;
};
