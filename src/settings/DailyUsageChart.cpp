// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "DailyUsageChart.h"

#include "formatting/ByteFormatter.h"
#include "menubar/MenuBarAppearance.h"

#include <algorithm>
#include <map>

#include <QPainter>

namespace nimbrel {

namespace {

QColor colorOf(RgbColor rgb)
{
    return QColor(rgb.red, rgb.green, rgb.blue);
}

} // namespace

DailyUsageChart::DailyUsageChart(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("dailyUsageChart"));
    setAccessibleName(QStringLiteral("Usage of the last 30 days"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void DailyUsageChart::showDays(const std::vector<UsageRow>& days, LocalDate today)
{
    // Keyed by period, so rows may come in any order, and rows of the same period add up.
    std::map<std::string, ByteCounts> stored;
    for (const UsageRow& row : days) {
        stored[row.period] += row.bytes;
    }
    m_days.clear();
    m_dates.clear();
    std::uint64_t sum = 0;
    std::size_t busiest = 0;
    // Counts from 29 days back down to 0, so the first entry is the oldest day and the last is
    // today. Stored rows outside these days are not looked up.
    for (int back = dayCount - 1; back >= 0; --back) {
        const LocalDate date = today.daysBefore(back);
        // Found only if the row's period is spelled exactly as the date's key. A day without a row
        // gets empty counts, so there is still one entry per day.
        const auto found = stored.find(date.key());
        m_days.push_back(found == stored.end() ? ByteCounts{} : found->second);
        m_dates.push_back(date);
        sum += m_days.back().total();
        // The first day is compared with itself, so the index is valid from the start. On a tie
        // the earlier day stays the busiest.
        if (m_days.back().total() > m_days[busiest].total()) {
            busiest = m_days.size() - 1;
        }
    }
    const QString description =
        sum == 0 ? QStringLiteral("Nothing used in the last 30 days")
                 : QStringLiteral("In the last 30 days %1, the most on %2: %3")
                       .arg(QString::fromStdString(ByteFormatter::formatAmount(sum)),
                            QString::fromStdString(m_dates[busiest].key()),
                            QString::fromStdString(
                                ByteFormatter::formatAmount(m_days[busiest].total())));
    if (description != accessibleDescription()) {
        setAccessibleDescription(description);
    }
    update();
}

void DailyUsageChart::paintEvent(QPaintEvent*)
{
    // Nothing to draw before the first showDays(). The maximum and the division by the number of
    // days below both need at least one entry.
    if (m_days.empty()) {
        return;
    }
    QPainter painter(this);
    const std::uint64_t most =
        std::max_element(m_days.begin(), m_days.end(), [](const auto& a, const auto& b) {
            return a.total() < b.total();
        })->total();
    const double slot = static_cast<double>(width()) / static_cast<double>(m_days.size());
    // Seven tenths of the slot, the rest being the gap: 440 pixels for 30 days give slots of about
    // 14.7 and bars of about 10.3. Narrow widgets still get bars one pixel wide.
    const double bar = std::max(1.0, slot * 0.7);
    const double base = height() - 1;
    QColor floor = palette().color(QPalette::WindowText);
    floor.setAlphaF(0.2);
    painter.fillRect(QRectF(0, base, width(), 1), floor);
    // Without traffic only the floor line is drawn; going on would divide by zero in the scale.
    if (most == 0) {
        return;
    }
    for (std::size_t index = 0; index < m_days.size(); ++index) {
        const double left = slot * static_cast<double>(index) + (slot - bar) / 2;
        // At a height of 90 the floor is at 89 and the busiest day is 88 high, so its bar ends at
        // 1, just inside the top edge.
        const double scale = (height() - 2) / static_cast<double>(most);
        const double down = static_cast<double>(m_days[index].downloadBytes) * scale;
        const double up = static_cast<double>(m_days[index].uploadBytes) * scale;
        painter.fillRect(QRectF(left, base - down, bar, down),
                         colorOf(MenuBarAppearance::downloadColor));
        // Upload starts where download ends, so the two together are as high as the day's total.
        painter.fillRect(QRectF(left, base - down - up, bar, up),
                         colorOf(MenuBarAppearance::uploadColor));
    }
}

} // namespace nimbrel
