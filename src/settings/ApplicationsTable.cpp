// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ApplicationsTable.h"

#include "formatting/ByteFormatter.h"
#include "panelstate/PanelState.h"
#include "settings/TextStyles.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace nimbrel {

namespace {

using Style = TextStyles::Style;
using Tone = TextStyles::Tone;

constexpr int nameColumn = 0;
constexpr int columnCount = 4;

const char* const limits =
    "TCP only, read without root; UDP and QUIC, and every packet's headers, are other traffic. "
    "Programs in containers with a network of their own are not seen. A connection that opens "
    "and closes between two looks at the table, every five seconds, is counted by its last "
    "bytes, under its listener or as a short connection.";

// Sets a cell's text only when it changes, so that a screen reader is not told it again.
void setCell(QTableWidget* table, int row, int column, const QString& text)
{
    // A table cell has no item until one is set, as in rows just added by setRowCount, so the
    // first write creates it. The table then owns the item, and later writes reuse it together
    // with its alignment, icon and data.
    QTableWidgetItem* item = table->item(row, column);
    if (!item) {
        item = new QTableWidgetItem(text);
        if (column != nameColumn) {
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        table->setItem(row, column, item);
    } else if (item->text() != text) {
        item->setText(text);
    }
}

} // namespace

ApplicationsTable::ApplicationsTable(std::unique_ptr<ApplicationTrafficMeter> meter,
                                     const std::string& problem, QWidget* parent)
    : QWidget(parent), m_meter(std::move(meter))
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(4);
    stack->addWidget(TextStyles::label(QStringLiteral("Applications"), Style::headline));
    // Starts with no rows; the first successful follow() fills it. Without a meter that never
    // happens, and only the header and the note are seen.
    m_rows = new QTableWidget(0, columnCount);
    m_rows->setObjectName(QStringLiteral("applicationsTable"));
    m_rows->setAccessibleName(QStringLiteral("Applications"));
    m_rows->setHorizontalHeaderLabels({QStringLiteral("Application"), QStringLiteral("Download"),
                                       QStringLiteral("Upload"),
                                       QStringLiteral("Total since opened")});
    m_rows->verticalHeader()->hide();
    m_rows->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Must follow the call above, which sets the mode of every column and would otherwise undo the
    // stretch of the name column.
    m_rows->horizontalHeader()->setSectionResizeMode(nameColumn, QHeaderView::Stretch);
    m_rows->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_rows->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_rows->setShowGrid(false);
    stack->addWidget(m_rows, 1);
    // The text is chosen once: an empty problem gives the standing limits of the measurement, any
    // other text is shown as the reason.
    m_note = TextStyles::label(problem.empty()
                                   ? QString::fromLatin1(limits)
                                   : QStringLiteral("Who uses the connection cannot be shown: %1")
                                         .arg(QString::fromStdString(problem)),
                               Style::caption, Tone::secondary);
    m_note->setObjectName(QStringLiteral("applicationsNote"));
    m_note->setWordWrap(true);
    stack->addWidget(m_note);
}

ApplicationsTable::~ApplicationsTable() = default;

void ApplicationsTable::follow(const PanelState& state)
{
    // The null check comes first because the meter may be absent. When the meter's follow()
    // returns false the rows stay as they are, so a changed speed unit appears only with the next
    // update it accepts.
    if (m_meter && m_meter->follow(state.latestMeasurement, state.isMeasuring())) {
        show(m_meter->table(), state.preferences.speedUnit);
    }
}

void ApplicationsTable::show(const ApplicationTrafficTable& table, DataUnit unit)
{
    const ByteFormatter& speed = ByteFormatter::shared(unit);
    // One row more than there are applications, for the remaining traffic: three applications give
    // four rows, with the remainder at index 3. Cells of rows that stay are reused, and those cut
    // off by a shrinking count are deleted by the table.
    const int rows = static_cast<int>(table.rows().size()) + 1;
    if (m_rows->rowCount() != rows) {
        m_rows->setRowCount(rows);
    }
    int row = 0;
    auto showRow = [&](const ApplicationRow& each) {
        const QString name = QString::fromStdString(each.application.name);
        setCell(m_rows, row, nameColumn, name);
        QTableWidgetItem* nameItem = m_rows->item(row, nameColumn);
        // Rows are filled by position, so a row can pass from one application to another between
        // updates. The key kept in the name cell tells whose icon it carries, and the icon is
        // replaced only when that key differs. A new cell has no key yet, which reads as an empty
        // string, so an application with an empty key sets no icon there.
        if (nameItem->data(Qt::UserRole).toString() !=
            QString::fromStdString(each.application.key)) {
            nameItem->setData(Qt::UserRole, QString::fromStdString(each.application.key));
            nameItem->setIcon(iconOf(each.application));
        }
        setCell(m_rows, row, 1,
                QString::fromStdString(speed.formatString(each.downloadBytesPerSecond)));
        setCell(m_rows, row, 2,
                QString::fromStdString(speed.formatString(each.uploadBytesPerSecond)));
        // Both directions are added before formatting: 3000 bytes down and 500 up are shown as the
        // amount for 3500. The chosen speed unit is not passed on here; it affects only the two
        // rate columns.
        setCell(m_rows, row, 3,
                QString::fromStdString(
                    ByteFormatter::formatAmount(each.totalDownloadBytes + each.totalUploadBytes)));
        ++row;
    };
    for (const ApplicationRow& each : table.rows()) {
        showRow(each);
    }
    // Written after the loop, so the remainder stays at the bottom however large its rates are.
    showRow(table.other());
}

QIcon ApplicationsTable::iconOf(const ApplicationIdentity& application)
{
    // A single lookup either finds the key or inserts an empty icon to be filled in below. Each
    // key is therefore resolved once in this table's life, even when the theme has no such icon
    // and the result is null; a later change of the icon name under the same key is not picked up.
    // Entries are not removed when an application leaves the table.
    const auto [known, inserted] = m_icons.try_emplace(application.key);
    if (inserted) {
        const QString icon = QString::fromStdString(application.icon);
        // A desktop entry's icon is a name of the theme's or a file's absolute path.
        known->second = icon.isEmpty()
                            ? QIcon::fromTheme(QStringLiteral("application-x-executable"))
                        : icon.startsWith(u'/') ? QIcon(icon)
                                                : QIcon::fromTheme(icon);
    }
    return known->second;
}

} // namespace nimbrel
