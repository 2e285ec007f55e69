// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ApplicationTrafficMeter.h"

#include "apps/linux/SystemApplicationIdentifier.h"
#include "apps/linux/SystemTcpSockets.h"

#include <cstring>

namespace nimbrel {

// The sampler keeps references to the two objects, so neither pointer may be null, and both
// members must stay declared ahead of m_sampler: members are built in that order and destroyed in
// reverse.
ApplicationTrafficMeter::ApplicationTrafficMeter(std::unique_ptr<TcpSocketsReading> sockets,
                                                 std::unique_ptr<ApplicationIdentifying> identifier)
    : m_sockets(std::move(sockets)), m_identifier(std::move(identifier)),
      m_sampler(*m_sockets, *m_identifier)
{}

std::unique_ptr<ApplicationTrafficMeter> ApplicationTrafficMeter::open(std::string& error)
{
    int code = 0;
    auto sockets = SystemTcpSockets::open(code);
    if (!sockets) {
        error = std::string("cannot read the kernel's socket diagnostics: ") + std::strerror(code);
        return nullptr;
    }
    return std::make_unique<ApplicationTrafficMeter>(
        std::make_unique<SystemTcpSockets>(std::move(*sockets)),
        std::make_unique<SystemApplicationIdentifier>(SystemApplicationIdentifier::systemPlaces()));
}

void ApplicationTrafficMeter::measure(double elapsedSeconds, std::optional<InterfaceRates> measured)
{
    // Asked before sample(), which sets the flag. Asked afterwards, the first call would pass for
    // a measured second, and its empty result would put all the interface carried under other
    // traffic.
    const bool startsCounting = !m_sampler.hasStarted();
    auto bytes = m_sampler.sample();
    if (startsCounting) {
        return;
    }
    m_table.add(bytes, elapsedSeconds, measured);
    m_measured = true;
}

bool ApplicationTrafficMeter::follow(const std::optional<SpeedMeasurement>& latest, bool measuring)
{
    // The timestamp tells measurements apart, so one handed over twice is sampled once.
    // m_followedTime starts empty, which equals no time.
    if (!latest || latest->monotonicTimeNanoseconds() == m_followedTime) {
        return false;
    }
    m_followedTime = latest->monotonicTimeNanoseconds();
    std::optional<InterfaceRates> rates;
    if (measuring) {
        rates = InterfaceRates{latest->downloadBytesPerSecond(), latest->uploadBytesPerSecond()};
    }
    measure(latest->elapsedSeconds(), rates);
    // Still false after the first measurement, which only set the starting point.
    return m_measured;
}

} // namespace nimbrel
