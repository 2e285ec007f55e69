// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ByteCounts.h"

namespace nimbrel {

// What the tooltip tells of the usage: today's and this month's, both directions.
struct UsageSummary {
    ByteCounts today;
    ByteCounts thisMonth;

    friend bool operator==(const UsageSummary&, const UsageSummary&) = default;
};

} // namespace nimbrel
