// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "UsagePage.h"

#include "AnnouncedLabel.h"
#include "SettingsManager.h"
#include "TextStyles.h"
#include "formatting/ByteFormatter.h"
#include "usage/UsageReport.h"

#include <array>

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace nimbrel {

namespace {

using Style = TextStyles::Style;
using Tone = TextStyles::Tone;

// Builds the usage figures and the choices that affect them, and keeps both in step with the
// settings manager. The constructor makes the widgets once; after that, the manager's signals and
// the show event only refill them. User changes go straight to the manager, and its preferences
// signal brings the stored values back into the controls with their own signals blocked, so the
// two directions do not feed each other. The figures are read only when the page is shown, when
// the summary or the month's start day differs from what was last shown, or after an attempt to
// forget the history.
constexpr std::array<const char*, 5> periods{"Today", "Yesterday", "Last 7 days", "This month",
                                             "Last month"};
constexpr std::array<const char*, 3> columns{"Download", "Upload", "Total"};

// The row is an index into `periods`, so the cases must keep that array's order. Every index from
// 4 up gives last month, so a period added to the array without a case here would silently repeat
// those figures.
ByteCounts periodOf(const UsageReport& report, std::size_t row)
{
    switch (row) {
    case 0:
        return report.today;
    case 1:
        return report.yesterday;
    case 2:
        return report.lastSevenDays;
    case 3:
        return report.thisMonth;
    default:
        return report.lastMonth;
    }
}

// The column is an index into `columns` in the same way; the total is not stored but added up
// here.
std::uint64_t columnOf(const ByteCounts& bytes, std::size_t column)
{
    switch (column) {
    case 0:
        return bytes.downloadBytes;
    case 1:
        return bytes.uploadBytes;
    default:
        return bytes.downloadBytes + bytes.uploadBytes;
    }
}

QString amount(std::uint64_t bytes)
{
    return QString::fromStdString(ByteFormatter::formatAmount(bytes));
}

// Months count from 1: 5 gives names[4], "May". A month outside 1 to 12 makes at() throw, since 0
// becomes a huge index.
QString monthName(int month)
{
    static constexpr std::array<const char*, 12> names{
        "January", "February", "March",     "April",   "May",      "June",
        "July",    "August",   "September", "October", "November", "December"};
    return QString::fromLatin1(names.at(static_cast<std::size_t>(month - 1)));
}

QLabel* subheading(const QString& text)
{
    return TextStyles::label(text, Style::subheadline, Tone::primary, QFont::Medium);
}

} // namespace

UsagePage::UsagePage(SettingsManager& manager, QWidget* parent)
    : QWidget(parent), m_manager(manager)
{
    setObjectName(QStringLiteral("usagePage"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(20, 12, 20, 12);
    stack->setSpacing(8);
    stack->addWidget(makeFigures());
    stack->addWidget(TextStyles::divider());
    stack->addWidget(makeChoices());
    // Takes the spare height, so that both sections stay together at the top.
    stack->addStretch(1);

    connect(&m_manager, &SettingsManager::publishedStateChanged, this,
            &UsagePage::showFiguresIfChanged);
    // The start day is a preference that also decides the figures, so they are checked here as
    // well as the controls.
    connect(&m_manager, &SettingsManager::preferencesChanged, this, [this] {
        showChoices();
        showFiguresIfChanged();
    });
    // Both need the widgets made above. The figures are filled directly, because
    // showFiguresIfChanged() does nothing while the page is not visible yet.
    showChoices();
    showFigures();
}

QWidget* UsagePage::makeFigures()
{
    auto* figures = new QWidget;
    auto* stack = new QVBoxLayout(figures);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);
    stack->addWidget(TextStyles::label(QStringLiteral("Usage"), Style::headline));
    m_nothingRecorded = TextStyles::label(QStringLiteral("No usage can be read yet."), Style::body,
                                          Tone::secondary);
    m_nothingRecorded->setObjectName(QStringLiteral("usageNothingRecorded"));
    stack->addWidget(m_nothingRecorded);

    // The table has a widget of its own so that showFigures() can hide headings and cells together
    // when there is no report.
    m_table = new QWidget;
    m_table->setObjectName(QStringLiteral("usageFigures"));
    auto* grid = new QGridLayout(m_table);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(4);
    for (std::size_t column = 0; column < columns.size(); ++column) {
        auto* title = subheading(QString::fromLatin1(columns[column]));
        title->setAlignment(Qt::AlignRight);
        grid->addWidget(title, 0, static_cast<int>(column) + 1);
    }
    for (std::size_t row = 0; row < periods.size(); ++row) {
        grid->addWidget(subheading(QString::fromLatin1(periods[row])), static_cast<int>(row) + 1,
                        0);
        for (std::size_t column = 0; column < columns.size(); ++column) {
            auto* cell = TextStyles::label({}, Style::body);
            cell->setAlignment(Qt::AlignRight);
            cell->setWordWrap(false);
            grid->addWidget(cell, static_cast<int>(row) + 1, static_cast<int>(column) + 1);
            // The key leaves out the heading row and column: upload in the last 7 days is {2, 1}
            // here but stands at grid row 3, column 2. showFigures() uses the key directly as
            // indexes into `periods` and `columns`.
            m_cells[{static_cast<int>(row), static_cast<int>(column)}] = cell;
        }
    }
    // Column 4 lies past the period names (0) and the three amounts (1 to 3). It is empty and
    // takes the spare width, which keeps the amounts close to their names.
    grid->setColumnStretch(4, 1);
    stack->addWidget(m_table);
    m_monthBegan = TextStyles::label({}, Style::caption, Tone::secondary);
    m_monthBegan->setObjectName(QStringLiteral("usageMonthBegan"));
    stack->addWidget(m_monthBegan);
    stack->addWidget(subheading(QStringLiteral("This month, by interface")));
    auto* interfaces = new QWidget;
    interfaces->setObjectName(QStringLiteral("usageInterfaces"));
    // Kept as a member because showInterfaces() empties and refills this layout, while the widget
    // around it stays.
    m_interfaces = new QVBoxLayout(interfaces);
    m_interfaces->setContentsMargins(0, 0, 0, 0);
    m_interfaces->setSpacing(2);
    stack->addWidget(interfaces);
    return figures;
}

QWidget* UsagePage::makeChoices()
{
    auto* choices = new QWidget;
    auto* stack = new QVBoxLayout(choices);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);
    stack->addWidget(TextStyles::label(QStringLiteral("Allowance"), Style::headline));

    // Changes are taken when the number is entered (Return, the arrows, leaving the field), not
    // at every digit: "5" on the way to "50" must not warn.
    const auto spinBox = [](const QString& objectName, int minimum, int maximum) {
        auto* box = new QSpinBox;
        box->setObjectName(objectName);
        box->setRange(minimum, maximum);
        box->setKeyboardTracking(false);
        return box;
    };
    auto* allowanceRow = new QHBoxLayout;
    allowanceRow->setSpacing(6);
    m_warns = new QCheckBox(QStringLiteral("Warn me at"));
    m_warns->setObjectName(QStringLiteral("allowanceWarnings"));
    m_warns->setAccessibleName(QStringLiteral("Warn me at the monthly allowance"));
    // toggled also fires when the box is set from code, which is why showChoices() blocks it.
    connect(m_warns, &QCheckBox::toggled, this, [this](bool checked) {
        m_manager.updatePreference(&AppPreferences::allowanceWarnings, checked);
    });
    m_allowance = spinBox(QStringLiteral("monthlyAllowance"), AllowanceGigabytes::minimum,
                          AllowanceGigabytes::maximum);
    m_allowance->setAccessibleName(QStringLiteral("Monthly allowance in GB"));
    // The range of the box already keeps to the same limits; clamped() gives the value in the form
    // the preference is stored in.
    connect(m_allowance, &QSpinBox::valueChanged, this, [this](int gigabytes) {
        m_manager.updatePreference(&AppPreferences::monthlyAllowance,
                                   AllowanceGigabytes::clamped(gigabytes));
    });
    allowanceRow->addWidget(m_warns);
    allowanceRow->addWidget(m_allowance);
    allowanceRow->addWidget(TextStyles::label(QStringLiteral("GB a month"), Style::body));
    allowanceRow->addStretch(1);
    stack->addLayout(allowanceRow);
    stack->addWidget(TextStyles::label(
        QStringLiteral("A notification at 80 % and at 100 % of it, once each month."),
        Style::caption, Tone::secondary));

    auto* startRow = new QHBoxLayout;
    startRow->setSpacing(6);
    m_monthStartDay = spinBox(QStringLiteral("usageMonthStartDay"), MonthStartDay::minimum,
                              MonthStartDay::maximum);
    connect(m_monthStartDay, &QSpinBox::valueChanged, this, [this](int day) {
        m_manager.updatePreference(&AppPreferences::usageMonthStartDay,
                                   MonthStartDay::clamped(day));
    });
    auto* startTitle = TextStyles::label(QStringLiteral("The month starts on day"), Style::body);
    startTitle->setWordWrap(false);
    startTitle->setBuddy(m_monthStartDay);
    m_monthStartDay->setAccessibleName(startTitle->text());
    startRow->addWidget(startTitle);
    startRow->addWidget(m_monthStartDay);
    startRow->addStretch(1);
    stack->addLayout(startRow);

    m_meteredOnly = new QCheckBox(QStringLiteral("Count only metered connections"));
    m_meteredOnly->setObjectName(QStringLiteral("countOnlyMeteredConnections"));
    m_meteredOnly->setAccessibleDescription(
        QStringLiteral("Connections that NetworkManager marks as metered, such as mobile data."));
    connect(m_meteredOnly, &QCheckBox::toggled, this, [this](bool checked) {
        m_manager.updatePreference(&AppPreferences::countOnlyMeteredConnections, checked);
    });
    stack->addWidget(m_meteredOnly);

    stack->addWidget(TextStyles::divider());
    auto* forgetRow = new QHBoxLayout;
    m_forget = new QPushButton(QStringLiteral("Forget the history…"));
    m_forget->setObjectName(QStringLiteral("forgetUsageHistory"));
    connect(m_forget, &QPushButton::clicked, this, &UsagePage::askToForget);
    forgetRow->addWidget(m_forget);
    forgetRow->addStretch(1);
    stack->addLayout(forgetRow);
    m_forgetOutcome = new AnnouncedLabel(AnnouncedLabel::Kind::alert);
    m_forgetOutcome->setObjectName(QStringLiteral("forgetUsageOutcome"));
    m_forgetOutcome->setWordWrap(true);
    TextStyles::apply(m_forgetOutcome, Style::caption2, Tone::red);
    // Takes no room until forget() has an error to show.
    m_forgetOutcome->hide();
    stack->addWidget(m_forgetOutcome);
    return choices;
}

// Signals that came while the page was hidden were passed over, so the figures are read here
// without comparing.
void UsagePage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    showFigures();
}

// The manager's state signal can arrive for changes that have nothing to do with usage. Comparing
// the summary first avoids reading the whole report again for those. The start day is compared on
// its own: moving it from 1 to 15 calls for new figures even if the summary is still the same.
void UsagePage::showFiguresIfChanged()
{
    if (isVisible() &&
        (m_manager.usageSummary() != m_shownSummary ||
         m_manager.preferences.get().usageMonthStartDay.value() != m_shownMonthStartDay)) {
        showFigures();
    }
}

// Remembers the summary and start day before it knows whether there is a report. When none can be
// read, later signals therefore do not try again until one of the two changes; showing the page
// again or forgetting the history does.
void UsagePage::showFigures()
{
    m_shownSummary = m_manager.usageSummary();
    const int startDay = m_manager.preferences.get().usageMonthStartDay.value();
    m_shownMonthStartDay = startDay;
    const auto report = m_manager.usageReport();
    m_nothingRecorded->setVisible(!report);
    m_table->setVisible(report.has_value());
    // The cells keep their old text, which is out of sight with the table; the month line and the
    // interface lines lie outside it and must be emptied.
    if (!report) {
        m_monthBegan->clear();
        showInterfaces({});
        return;
    }
    for (const auto& [position, cell] : m_cells) {
        const auto [row, column] = position;
        const QString value = amount(columnOf(periodOf(*report, static_cast<std::size_t>(row)),
                                              static_cast<std::size_t>(column)));
        // Text that stays the same is not set again, so an update touches just the cells whose
        // amount changed.
        if (cell->text() != value) {
            cell->setText(value);
        }
        // What a screen reader says of the cell on its own: "Today, download: 1.24 GB".
        cell->setAccessibleName(
            QStringLiteral("%1, %2: %3")
                .arg(QString::fromLatin1(periods[static_cast<std::size_t>(row)]),
                     QString::fromLatin1(columns[static_cast<std::size_t>(column)]).toLower(),
                     value));
    }
    const LocalDate& monthStart = report->monthStart;
    m_monthBegan->setText(QStringLiteral("This month began on %1 %2.")
                              .arg(monthStart.day)
                              .arg(monthName(monthStart.month)));
    QStringList lines;
    for (const UsageRow& row : report->interfaces) {
        // One call with all three values fills the places in a single pass, so a percent sign in
        // an interface name is not taken for a place to fill.
        lines.push_back(QStringLiteral("%1: %2 down, %3 up")
                            .arg(QString::fromStdString(row.interface),
                                 amount(row.bytes.downloadBytes), amount(row.bytes.uploadBytes)));
    }
    // A report without interfaces says so in words, unlike a missing report, which leaves the list
    // empty.
    if (lines.isEmpty()) {
        lines.push_back(QStringLiteral("Nothing yet."));
    }
    showInterfaces(lines);
}

void UsagePage::showInterfaces(const QStringList& lines)
{
    // Made again only when they change, so that a screen reader reading them keeps its place.
    if (lines == m_shownInterfaces) {
        return;
    }
    m_shownInterfaces = lines;
    // takeAt() hands the item over to the caller, and deleting a layout item does not delete its
    // widget, so both are deleted.
    while (QLayoutItem* item = m_interfaces->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const QString& line : lines) {
        m_interfaces->addWidget(TextStyles::label(line, Style::body));
    }
}

// Puts the stored preferences into the controls. The blockers last until the method returns;
// without them, each setter that changes a control would call updatePreference() with a value that
// was only being shown.
void UsagePage::showChoices()
{
    const AppPreferences preferences = m_manager.preferences.get();
    const QSignalBlocker warns(m_warns);
    const QSignalBlocker allowance(m_allowance);
    const QSignalBlocker startDay(m_monthStartDay);
    const QSignalBlocker meteredOnly(m_meteredOnly);
    m_warns->setChecked(preferences.allowanceWarnings);
    m_allowance->setValue(preferences.monthlyAllowance.value());
    m_monthStartDay->setValue(preferences.usageMonthStartDay.value());
    m_meteredOnly->setChecked(preferences.countOnlyMeteredConnections);
}

// Asks without blocking: open() returns at once, and the answer arrives through finished.
void UsagePage::askToForget()
{
    auto* question = new QMessageBox(
        QMessageBox::Warning, QStringLiteral("Forget the history?"),
        QStringLiteral("Nimbrel forgets every total it recorded, on every interface. This cannot "
                       "be undone."),
        QMessageBox::Cancel, this);
    question->setObjectName(QStringLiteral("forgetUsageQuestion"));
    QPushButton* confirm =
        question->addButton(QStringLiteral("Forget"), QMessageBox::DestructiveRole);
    // Return pressed without a choice cancels, so it cannot erase the history.
    question->setDefaultButton(QMessageBox::Cancel);
    // The box is made anew for each question and deletes itself once closed.
    question->setAttribute(Qt::WA_DeleteOnClose);
    connect(question, &QMessageBox::finished, this, [this, question, confirm] {
        // The clicked button is compared because the result code says nothing dependable about a
        // button added by hand. Cancel and Escape both end here without forgetting.
        if (question->clickedButton() == confirm) {
            forget();
        }
    });
    question->open();
}

// An empty result means success, and it also hides the message of an earlier failed attempt.
void UsagePage::forget()
{
    const auto error = m_manager.forgetUsageHistory();
    m_forgetOutcome->setVisible(error.has_value());
    if (error) {
        m_forgetOutcome->setText(QStringLiteral("The history cannot be forgotten: %1.")
                                     .arg(QString::fromStdString(*error)));
    }
    // Read directly, not through showFiguresIfChanged(), so the page does not wait for the summary
    // to change.
    showFigures();
}

} // namespace nimbrel
