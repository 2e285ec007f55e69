// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "NetworkInterfaceStatistics.h"

#include "base/Hashing.h"

namespace nimbrel {

// Fills a record with one reading of an interface, reduces it to a NetworkInterface and hashes it.
// The shorter constructor delegates to the full one, so both set the fields in one place.
NetworkInterfaceStatistics::NetworkInterfaceStatistics(
    std::string name, std::optional<std::uint32_t> index, NetworkInterface::InterfaceType type,
    std::uint64_t receivedBytes, std::uint64_t transmittedBytes, bool isUp, bool isRunning,
    bool isLoopback, bool isVirtual, WallClock::time_point timestamp,
    std::uint64_t monotonicTimeNanoseconds)
    : m_name(std::move(name)), m_index(index), m_type(type), m_receivedBytes(receivedBytes),
      m_transmittedBytes(transmittedBytes), m_isUp(isUp), m_isRunning(isRunning),
      m_isLoopback(isLoopback), m_isVirtual(isVirtual), m_timestamp(timestamp),
      m_monotonicTimeNanoseconds(monotonicTimeNanoseconds)
{}

// Reads both clocks for each record, so records built one after another carry different times. A
// provider whose list must share one instant has to read the clocks once and use the full
// constructor.
NetworkInterfaceStatistics::NetworkInterfaceStatistics(
    std::string name, std::optional<std::uint32_t> index, NetworkInterface::InterfaceType type,
    std::uint64_t receivedBytes, std::uint64_t transmittedBytes, bool isUp, bool isRunning,
    bool isLoopback, bool isVirtual)
    : NetworkInterfaceStatistics(std::move(name), index, type, receivedBytes, transmittedBytes,
                                 isUp, isRunning, isLoopback, isVirtual, WallClock::now(),
                                 monotonicNowNanoseconds())
{}

NetworkInterface NetworkInterfaceStatistics::toNetworkInterface() const
{
    // Passes usability, not just the up flag: a loopback interface that is up and running is
    // handed over as not usable.
    return NetworkInterface(m_name, m_index, m_type, isUsable());
}

} // namespace nimbrel

std::size_t std::hash<nimbrel::NetworkInterfaceStatistics>::operator()(
    const nimbrel::NetworkInterfaceStatistics& s) const noexcept
{
    // Covers the same fields as the defaulted equality, so equal records hash alike. The timestamp
    // goes in as its raw tick count.
    return nimbrel::hashFields(s.name(), s.index(), s.type(), s.receivedBytes(),
                               s.transmittedBytes(), s.isUp(), s.isRunning(), s.isLoopback(),
                               s.isVirtual(), s.timestamp().time_since_epoch().count(),
                               s.monotonicTimeNanoseconds());
}
