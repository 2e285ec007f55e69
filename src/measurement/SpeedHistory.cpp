// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "SpeedHistory.h"

#include <algorithm>
#include <cstring>

namespace nimbrel {

namespace {

// Stores measurements in a preallocated ring and lays them out as one slot a second for drawing.
// Each append overwrites the slot at m_next, and at() turns an age rank into a ring position from
// m_next and m_size. lastSeconds relies on samples being appended in boot-clock order. Nothing
// here locks.
constexpr std::uint64_t second = 1'000'000'000ULL;
// What the ring's stated size assumes.
static_assert(sizeof(SpeedSample) == 40);

} // namespace

std::string_view SpeedSample::interfaceName() const
{
    // The length is bounded because a name filling all 16 bytes has no terminator. The view points
    // into this sample and must not outlive it.
    return {interface.data(), ::strnlen(interface.data(), interface.size())};
}

SpeedHistory::SpeedHistory() : m_samples(capacity) {}

void SpeedHistory::append(const SpeedMeasurement& measurement, std::uint64_t bootTimeNanoseconds)
{
    SpeedSample sample;
    sample.bootTimeNanoseconds = bootTimeNanoseconds;
    sample.downloadBytesPerSecond = measurement.downloadBytesPerSecond();
    sample.uploadBytesPerSecond = measurement.uploadBytesPerSecond();
    if (const auto& interface = measurement.interface()) {
        const std::string& name = interface->name();
        // The array starts zeroed, so a shorter name ends in zero bytes; a longer one is cut.
        std::memcpy(sample.interface.data(), name.data(),
                    std::min(name.size(), sample.interface.size()));
    }
    append(sample);
}

void SpeedHistory::append(const SpeedSample& sample)
{
    m_samples[m_next] = sample;
    m_next = (m_next + 1) % capacity;
    m_size = std::min(m_size + 1, capacity);
}

const SpeedSample& SpeedHistory::at(std::size_t index) const
{
    // Adding capacity first keeps the unsigned subtraction from wrapping. With 3 samples and
    // m_next 3, index 0 gives 3600 % 3600 = 0; in a full ring it gives m_next, the oldest.
    return m_samples[(m_next + capacity - m_size + index) % capacity];
}

// Needs a non-empty history; check empty() first.
const SpeedSample& SpeedHistory::newest() const
{
    return at(m_size - 1);
}

std::vector<std::optional<SpeedSample>> SpeedHistory::lastSeconds(std::uint64_t nowNanoseconds,
                                                                  std::size_t seconds) const
{
    std::vector<std::optional<SpeedSample>> slots(seconds);
    // Newest first, until the samples are older than the span.
    for (std::size_t back = 0; back < m_size; ++back) {
        const SpeedSample& sample = at(m_size - 1 - back);
        if (sample.bootTimeNanoseconds > nowNanoseconds) {
            continue;
        }
        // Adding half a second rounds to the nearest: a sample 1.03 s old gets age 1, one 1.6 s
        // old gets age 2.
        const std::uint64_t age =
            (nowNanoseconds - sample.bootTimeNanoseconds + second / 2) / second;
        if (age >= seconds) {
            break;
        }
        auto& slot = slots[seconds - 1 - age];
        // The walk runs newest first, so of two samples in one second the newer stays.
        if (!slot) {
            slot = sample;
        }
    }
    return slots;
}

} // namespace nimbrel
