// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ScopedEnvironment.h"

#include <ctime>

namespace nimbrel::testing {

// A time zone for the object's lifetime, as the user's clock would have it; the C library reads
// it again on the way in and on the way out.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) : m_zone("TZ", zone) { ::tzset(); }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    // Destroyed after the variable is given back, so the C library reads the zone as it was.
    struct ReadAgainOnTheWayOut {
        ReadAgainOnTheWayOut() = default;
        ~ReadAgainOnTheWayOut() { ::tzset(); }
        ReadAgainOnTheWayOut(const ReadAgainOnTheWayOut&) = delete;
        ReadAgainOnTheWayOut& operator=(const ReadAgainOnTheWayOut&) = delete;
    };
    ReadAgainOnTheWayOut m_readAgain;
    ScopedEnvironment m_zone;
};

} // namespace nimbrel::testing
