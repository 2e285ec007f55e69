// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/Clocks.h"
#include "measurement/NetworkInterface.h"

#include <cstdint>
#include <optional>
#include <string>

namespace nimbrel {

// One interface's cumulative counters, state flags and kind at one instant.
class NetworkInterfaceStatistics {
public:
    // The type and the loopback and virtual flags are stored as given, without a cross-check: a
    // record may be typed wifi and still be flagged virtual.
    NetworkInterfaceStatistics(std::string name, std::optional<std::uint32_t> index,
                               NetworkInterface::InterfaceType type, std::uint64_t receivedBytes,
                               std::uint64_t transmittedBytes, bool isUp, bool isRunning,
                               bool isLoopback, bool isVirtual, WallClock::time_point timestamp,
                               std::uint64_t monotonicTimeNanoseconds);
    // With the defaults: no traffic, up and running, neither loopback nor virtual, read now.
    NetworkInterfaceStatistics(
        std::string name, std::optional<std::uint32_t> index,
        NetworkInterface::InterfaceType type = NetworkInterface::InterfaceType::other,
        std::uint64_t receivedBytes = 0, std::uint64_t transmittedBytes = 0, bool isUp = true,
        bool isRunning = true, bool isLoopback = false, bool isVirtual = false);

    const std::string& name() const { return m_name; }
    std::optional<std::uint32_t> index() const { return m_index; }
    NetworkInterface::InterfaceType type() const { return m_type; }
    std::uint64_t receivedBytes() const { return m_receivedBytes; }
    std::uint64_t transmittedBytes() const { return m_transmittedBytes; }
    bool isUp() const { return m_isUp; }
    bool isRunning() const { return m_isRunning; }
    bool isLoopback() const { return m_isLoopback; }
    bool isVirtual() const { return m_isVirtual; }
    WallClock::time_point timestamp() const { return m_timestamp; }
    std::uint64_t monotonicTimeNanoseconds() const { return m_monotonicTimeNanoseconds; }

    // Identity is the name alone, so an interface created anew under the same name but another
    // index keeps its id.
    const std::string& id() const { return m_name; }
    // Up, running and not loopback; being virtual does not matter.
    bool isUsable() const { return m_isUp && m_isRunning && !m_isLoopback; }
    NetworkInterface toNetworkInterface() const;

    // Counters and times take part, so two readings of one interface normally differ; compare id()
    // to ask whether they describe the same interface.
    friend bool operator==(const NetworkInterfaceStatistics&,
                           const NetworkInterfaceStatistics&) = default;

private:
    std::string m_name;
    std::optional<std::uint32_t> m_index;
    NetworkInterface::InterfaceType m_type;
    // Totals, so a rate takes two records: 5000 and then 8000 bytes, two seconds apart, make 1500
    // bytes per second. The type is unsigned, so subtracting a larger earlier total wraps round to
    // a huge number.
    std::uint64_t m_receivedBytes;
    std::uint64_t m_transmittedBytes;
    bool m_isUp;
    bool m_isRunning;
    bool m_isLoopback;
    bool m_isVirtual;
    // Wall-clock time can jump when the system clock is set; elapsed time between records should
    // come from the monotonic value.
    WallClock::time_point m_timestamp;
    std::uint64_t m_monotonicTimeNanoseconds;
};

} // namespace nimbrel

// Allows records as keys in unordered containers, where two readings of one interface taken at
// different times are separate keys.
template <>
struct std::hash<nimbrel::NetworkInterfaceStatistics> {
    std::size_t operator()(const nimbrel::NetworkInterfaceStatistics& s) const noexcept;
};
