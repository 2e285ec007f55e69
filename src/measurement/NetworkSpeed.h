// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace nimbrel {

// A transfer rate; always finite and never negative, whatever it was made from.
class NetworkSpeed {
public:
    // Keeps the value only when it is finite and greater than zero; anything else becomes 0.
    explicit NetworkSpeed(double bytesPerSecond);
    // The rate of `bytes` over `elapsedSeconds`; 0 when the interval is not a positive number.
    NetworkSpeed(std::uint64_t bytes, double elapsedSeconds);

    static NetworkSpeed zero() { return NetworkSpeed(0.0); }

    double bytesPerSecond() const { return m_bytesPerSecond; }
    bool isZero() const { return m_bytesPerSecond == 0.0; }
    bool isPositive() const { return m_bytesPerSecond > 0.0; }

    friend bool operator==(const NetworkSpeed&, const NetworkSpeed&) = default;
    friend auto operator<=>(const NetworkSpeed&, const NetworkSpeed&) = default;

private:
    double m_bytesPerSecond;
};

} // namespace nimbrel

template <>
struct std::hash<nimbrel::NetworkSpeed> {
    std::size_t operator()(const nimbrel::NetworkSpeed& speed) const noexcept
    {
        return std::hash<double>{}(speed.bytesPerSecond());
    }
};
