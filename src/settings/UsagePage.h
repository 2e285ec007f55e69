// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "usage/UsageSummary.h"

#include <map>
#include <optional>
#include <string>

#include <QStringList>
#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QVBoxLayout;

namespace nimbrel {

class AnnouncedLabel;
class SettingsManager;
struct UsageReport;

// The Usage tab: how much went each way today, yesterday, in the last seven days, this month and
// last month, this month's by interface, the allowance warned of, the day the month begins,
// whether only metered connections count, and forgetting the history (asked first). The figures
// are read again while the tab shows and the published totals change.
class UsagePage : public QWidget {
    Q_OBJECT

public:
    explicit UsagePage(SettingsManager& manager, QWidget* parent = nullptr);

    QPushButton* forgetButton() const { return m_forget; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeFigures();
    QWidget* makeChoices();
    void showFigures();
    void showFiguresIfChanged();
    void showInterfaces(const QStringList& lines);
    void showChoices();
    void askToForget();
    void forget();

    SettingsManager& m_manager;
    // One cell per period and column, each named for a screen reader with what it shows.
    std::map<std::pair<int, int>, QLabel*> m_cells;
    QLabel* m_nothingRecorded = nullptr;
    QWidget* m_table = nullptr;
    QLabel* m_monthBegan = nullptr;
    QVBoxLayout* m_interfaces = nullptr;
    QStringList m_shownInterfaces;
    QCheckBox* m_warns = nullptr;
    QSpinBox* m_allowance = nullptr;
    QSpinBox* m_monthStartDay = nullptr;
    QCheckBox* m_meteredOnly = nullptr;
    QPushButton* m_forget = nullptr;
    AnnouncedLabel* m_forgetOutcome = nullptr;
    // The published totals the figures were last read for.
    std::optional<UsageSummary> m_shownSummary;
    int m_shownMonthStartDay = 0;
};

} // namespace nimbrel
