// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "NetworkDirection.h"
#include "SpeedMeasurement.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nimbrel {

// One measurement as the history keeps it.
struct SpeedSample {
    // When it was taken, on the boot clock (which runs on through a suspend).
    std::uint64_t bootTimeNanoseconds = 0;
    double downloadBytesPerSecond = 0;
    double uploadBytesPerSecond = 0;
    // The measured interface's name (the kernel's names are shorter than this).
    std::array<char, 16> interface {};

    std::string_view interfaceName() const;
    double bytesPerSecond(NetworkDirection direction) const
    {
        return direction == NetworkDirection::download ? downloadBytesPerSecond
                                                       : uploadBytesPerSecond;
    }

    friend bool operator==(const SpeedSample&, const SpeedSample&) = default;
};

// The measurements of the last hour, one a second, in a ring of fixed size: 3600 samples of 40
// bytes, about 140 KB, whatever runs. Seconds without a measurement (no path, a suspend, a new
// interface's first second) hold none, and read back as gaps: samples are placed on the boot
// clock, on which a suspend lasts as long as it did.
class SpeedHistory {
public:
    static constexpr std::size_t capacity = 3600;

    SpeedHistory();

    // Taken at `bootTimeNanoseconds`.
    void append(const SpeedMeasurement& measurement, std::uint64_t bootTimeNanoseconds);
    void append(const SpeedSample& sample);

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    const SpeedSample& newest() const;

    // The last `seconds` seconds before `nowNanoseconds` (boot clock), one slot a second, oldest
    // first: the
    // sample taken in that second, or nothing. A sample belongs to the second its instant is
    // nearest to, counted back from now, so that the small lateness of each tick keeps one
    // sample a slot.
    std::vector<std::optional<SpeedSample>> lastSeconds(std::uint64_t nowNanoseconds,
                                                        std::size_t seconds) const;

private:
    // The i-th oldest sample held.
    const SpeedSample& at(std::size_t index) const;

    std::vector<SpeedSample> m_samples;
    std::size_t m_next = 0;
    std::size_t m_size = 0;
};

} // namespace nimbrel
