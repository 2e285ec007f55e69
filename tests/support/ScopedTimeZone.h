// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ScopedEnvironment.h"

#include <ctime>
#include <optional>

namespace nimbrel::testing {

// A time zone for the object's lifetime, as the user's clock would have it; the C library reads
// it again on the way in and on the way out.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone)
    {
        m_zone.emplace("TZ", zone);
        ::tzset();
    }
    ~ScopedTimeZone()
    {
        m_zone.reset();
        ::tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::optional<ScopedEnvironment> m_zone;
};

} // namespace nimbrel::testing
