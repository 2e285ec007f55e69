// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "usage/UsageDatabase.h"

#include <vector>

#include <QWidget>

namespace nimbrel {

// The usage of each of the last 30 days as a bar, download below upload in the panel's colours,
// the day with the most traffic full height. Its accessible description names that day and the
// total.
class DailyUsageChart : public QWidget {
    Q_OBJECT

public:
    static constexpr int dayCount = 30;

    explicit DailyUsageChart(QWidget* parent = nullptr);

    // The stored days with traffic (others count as nothing), up to and including `today`.
    void showDays(const std::vector<UsageRow>& days, LocalDate today);

    QSize sizeHint() const override { return {440, 90}; }
    QSize minimumSizeHint() const override { return {200, 60}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Oldest first, one a day.
    std::vector<ByteCounts> m_days;
    std::vector<LocalDate> m_dates;
};

} // namespace nimbrel
