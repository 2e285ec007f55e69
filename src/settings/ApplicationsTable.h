// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "apps/ApplicationTrafficMeter.h"
#include "measurement/DataUnit.h"

#include <map>
#include <memory>
#include <string>

#include <QIcon>
#include <QWidget>

class QLabel;
class QTableWidget;

namespace nimbrel {

struct PanelState;

// "Applications": who used the connection since the window opened, busiest first, a row each
// with its icon, its rates of the latest second and its total, then the rest of what the
// interface carried. It measures only while it exists, that is while the activity window is
// open.
class ApplicationsTable : public QWidget {
    Q_OBJECT

public:
    // Without a meter (the kernel refused), the table stays empty and says why: `problem`.
    ApplicationsTable(std::unique_ptr<ApplicationTrafficMeter> meter, const std::string& problem,
                      QWidget* parent = nullptr);
    ~ApplicationsTable() override;

    // Each state the panel publishes; a new measurement is a new second of the table.
    void follow(const PanelState& state);

private:
    void show(const ApplicationTrafficTable& table, DataUnit unit);
    QIcon iconOf(const ApplicationIdentity& application);

    std::unique_ptr<ApplicationTrafficMeter> m_meter;
    QTableWidget* m_rows = nullptr;
    QLabel* m_note = nullptr;
    std::map<std::string, QIcon> m_icons;
};

} // namespace nimbrel
