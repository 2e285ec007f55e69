// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "SpeedMeasurement.h"

#include "base/Hashing.h"

namespace nimbrel {

// Stores the values without checking or relating them. In calculateLocked the elapsed time has
// been found finite and positive before it gets here, but another caller must see to that itself.
SpeedMeasurement::SpeedMeasurement(NetworkSpeed download, NetworkSpeed upload,
                                   double elapsedSeconds, std::uint64_t monotonicTimeNanoseconds,
                                   std::optional<NetworkInterface> interface)
    : m_download(download), m_upload(upload), m_elapsedSeconds(elapsedSeconds),
      m_monotonicTimeNanoseconds(monotonicTimeNanoseconds), m_interface(std::move(interface))
{}

} // namespace nimbrel

std::size_t std::hash<nimbrel::SpeedMeasurement>::operator()(
    const nimbrel::SpeedMeasurement& measurement) const noexcept
{
    // These are the fields operator== compares; a field added to the class belongs here too, or
    // measurements that differ only in it will collide.
    return nimbrel::hashFields(measurement.download(), measurement.upload(),
                               measurement.elapsedSeconds(), measurement.monotonicTimeNanoseconds(),
                               measurement.interface());
}
