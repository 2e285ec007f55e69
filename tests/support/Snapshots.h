// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "measurement/NetworkSnapshot.h"

#include <cstdint>

namespace nimbrel::testing {

// A reading of a Wi-Fi interface taken `seconds` after the clock's start.
inline NetworkSnapshot wifiSnapshot(std::uint64_t received, std::uint64_t sent,
                                    std::uint64_t seconds, const char* interface = "en0")
{
    return NetworkSnapshot(received, sent, WallClock::time_point{}, seconds * 1'000'000'000ULL,
                           NetworkInterface(interface, 1, NetworkInterface::InterfaceType::wifi));
}

} // namespace nimbrel::testing
