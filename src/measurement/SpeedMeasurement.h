// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "NetworkInterface.h"
#include "NetworkSpeed.h"

#include <cstdint>
#include <optional>

namespace nimbrel {

// The download and upload speeds computed from two snapshots.
class SpeedMeasurement {
public:
    // The calculator passes the instant and the interface of the newer snapshot, not those of the
    // baseline.
    SpeedMeasurement(NetworkSpeed download, NetworkSpeed upload, double elapsedSeconds,
                     std::uint64_t monotonicTimeNanoseconds,
                     std::optional<NetworkInterface> interface);

    NetworkSpeed download() const { return m_download; }
    NetworkSpeed upload() const { return m_upload; }
    // Seconds between the baseline and the newer snapshot, the divisor behind both speeds.
    double elapsedSeconds() const { return m_elapsedSeconds; }
    // The instant of the newer snapshot.
    std::uint64_t monotonicTimeNanoseconds() const { return m_monotonicTimeNanoseconds; }
    // Returns a reference into this object, so it must not outlive the measurement.
    const std::optional<NetworkInterface>& interface() const { return m_interface; }

    double downloadBytesPerSecond() const { return m_download.bytesPerSecond(); }
    double uploadBytesPerSecond() const { return m_upload.bytesPerSecond(); }
    // Zero needs both directions idle, while one active direction makes it positive: 0 down and
    // 120 up is positive. As a speed is never negative, the two answers are always opposite.
    bool isZero() const { return m_download.isZero() && m_upload.isZero(); }
    bool isPositive() const { return m_download.isPositive() || m_upload.isPositive(); }

    // Doubles are compared exactly, so a tiny difference in elapsed time makes two measurements
    // unequal.
    friend bool operator==(const SpeedMeasurement&, const SpeedMeasurement&) = default;

private:
    NetworkSpeed m_download;
    NetworkSpeed m_upload;
    double m_elapsedSeconds;
    std::uint64_t m_monotonicTimeNanoseconds;
    std::optional<NetworkInterface> m_interface;
};

} // namespace nimbrel

template <>
struct std::hash<nimbrel::SpeedMeasurement> {
    std::size_t operator()(const nimbrel::SpeedMeasurement& measurement) const noexcept;
};
