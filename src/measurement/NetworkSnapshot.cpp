// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "NetworkSnapshot.h"

#include "base/Hashing.h"

namespace nimbrel {

// Keeps the values as given, with no check on them; this is the constructor for a reading whose
// time is already known.
NetworkSnapshot::NetworkSnapshot(std::uint64_t receivedBytes, std::uint64_t transmittedBytes,
                                 WallClock::time_point timestamp,
                                 std::uint64_t monotonicTimeNanoseconds,
                                 std::optional<NetworkInterface> interface)
    : m_receivedBytes(receivedBytes), m_transmittedBytes(transmittedBytes), m_timestamp(timestamp),
      m_monotonicTimeNanoseconds(monotonicTimeNanoseconds), m_interface(std::move(interface))
{}

// Delegates to the full constructor. The two clocks are read by separate calls, so the stamps are
// close together but not the same instant.
NetworkSnapshot::NetworkSnapshot(std::uint64_t receivedBytes, std::uint64_t transmittedBytes,
                                 std::optional<NetworkInterface> interface)
    : NetworkSnapshot(receivedBytes, transmittedBytes, WallClock::now(), monotonicNowNanoseconds(),
                      std::move(interface))
{}

NetworkSnapshot NetworkSnapshot::zero()
{
    // Passing all five fields keeps the clocks unread, so two zero snapshots compare equal.
    return NetworkSnapshot(0, 0, WallClock::time_point{}, 0, std::nullopt);
}

} // namespace nimbrel

std::size_t std::hash<nimbrel::NetworkSnapshot>::operator()(
    const nimbrel::NetworkSnapshot& snapshot) const noexcept
{
    // Hashes the same five fields that the defaulted operator== compares, so equal snapshots hash
    // alike; the timestamp enters as its tick count.
    return nimbrel::hashFields(snapshot.receivedBytes(), snapshot.transmittedBytes(),
                               snapshot.timestamp().time_since_epoch().count(),
                               snapshot.monotonicTimeNanoseconds(), snapshot.interface());
}
