// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "UsageHistoryKeeping.h"

namespace nimbrel {

// A scripted usage history: gives the report it holds, and forgets it (or fails to, as
// scripted), counting each call.
class MockUsageHistory : public UsageHistoryKeeping {
public:
    std::optional<UsageReport> usageReport() override
    {
        ++usageReportCallCount;
        return report;
    }

    std::optional<std::string> forgetUsageHistory() override
    {
        ++forgetCallCount;
        if (forgetError) {
            return forgetError;
        }
        if (report) {
            UsageReport forgotten;
            forgotten.day = report->day;
            forgotten.monthStart = report->monthStart;
            report = forgotten;
        }
        return std::nullopt;
    }

    std::optional<UsageReport> report;
    std::optional<std::string> forgetError;
    int usageReportCallCount = 0;
    int forgetCallCount = 0;
};

} // namespace nimbrel
