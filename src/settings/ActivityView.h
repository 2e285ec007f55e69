// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ActivitySpan.h"
#include "usage/UsageReport.h"
#include "usage/UsageSummary.h"

#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include <QString>
#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QProgressBar;
class QTableWidget;

namespace nimbrel {

class ActivityGraph;
class ApplicationsTable;
class ActivityWindowManager;
class DailyUsageChart;

// What the activity window shows: the span to look back over, the speeds now and the span's peak
// and average each way, the graph (or, for those who ask, the same seconds as a table), the
// applications using the connection, and from the usage store today, this month against the
// allowance and the last 30 days. Follows each state the coordinator publishes; the store itself is
// read about once a minute.
class ActivityView : public QWidget {
    Q_OBJECT

public:
    explicit ActivityView(ActivityWindowManager& manager, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void fixChangingLabelSizes();
    void showLive();
    void showUsage();
    void showTable(const class SpeedHistory& history, std::uint64_t now);

    ActivityWindowManager& m_manager;
    QButtonGroup* m_spans = nullptr;
    // By figure: "Download now", "Upload peak", …
    std::map<int, QLabel*> m_figures;
    ActivityGraph* m_graph = nullptr;
    QCheckBox* m_asTable = nullptr;
    QTableWidget* m_table = nullptr;
    QLabel* m_today = nullptr;
    QLabel* m_month = nullptr;
    QProgressBar* m_allowance = nullptr;
    // The labels whose text changes as the seconds pass, and the widest texts each can have.
    std::vector<std::pair<QLabel*, QString>> m_widestTexts;
    DailyUsageChart* m_days = nullptr;
    ApplicationsTable* m_applications = nullptr;
    static constexpr std::uint64_t storeReadIntervalNanoseconds = 60'000'000'000ULL;
    std::optional<UsageReport> m_report;
    std::optional<std::uint64_t> m_reportReadAt;
    std::optional<UsageSummary> m_shownUsage;
};

} // namespace nimbrel
