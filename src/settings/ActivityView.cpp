// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ActivityView.h"

#include "ActivityGraph.h"
#include "ActivitySummary.h"
#include "ActivityWindowManager.h"
#include "ApplicationsTable.h"
#include "DailyUsageChart.h"
#include "formatting/ByteFormatter.h"
#include "settings/TextStyles.h"

#include <array>

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace nimbrel {

namespace {

using Style = TextStyles::Style;
using Tone = TextStyles::Tone;

// The figures above the graph, in reading order: what, and which way.
struct Figure {
    // Serves as the label's object name and as the start of its accessible name, so it must be
    // unique among the figures and readable aloud.
    const char* name;
    NetworkDirection direction;
    enum class Kind { now, peak, average } kind;
};
// The position in this array decides the cell: index / 3 picks the row and index % 3 the column,
// each plus one for the headings. Index 4, the upload peak, lands in row 2, column 2, under
// "Peak". A changed order or a fourth kind needs the grid and its headings changed with it.
constexpr std::array<Figure, 6> figures{{
    {"Download now", NetworkDirection::download, Figure::Kind::now},
    {"Download peak", NetworkDirection::download, Figure::Kind::peak},
    {"Download average", NetworkDirection::download, Figure::Kind::average},
    {"Upload now", NetworkDirection::upload, Figure::Kind::now},
    {"Upload peak", NetworkDirection::upload, Figure::Kind::peak},
    {"Upload average", NetworkDirection::upload, Figure::Kind::average},
}};

QString amount(std::uint64_t bytes)
{
    return QString::fromStdString(ByteFormatter::formatAmount(bytes));
}

// Sets a label's text only when it changes, so that a screen reader is not told it again.
void setText(QLabel* label, const QString& text)
{
    if (label->text() != text) {
        label->setText(text);
    }
}

} // namespace

// Builds the widgets from top to bottom, connects to the manager only when they all exist, and
// then fills them once. The manager is kept by reference and must outlive the view.
ActivityView::ActivityView(ActivityWindowManager& manager, QWidget* parent)
    : QWidget(parent), m_manager(manager)
{
    setObjectName(QStringLiteral("activityView"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(20, 12, 20, 12);
    stack->setSpacing(8);

    auto* spanRow = new QHBoxLayout;
    spanRow->addWidget(TextStyles::label(QStringLiteral("Speed"), Style::headline));
    spanRow->addStretch(1);
    m_spans = new QButtonGroup(this);
    for (const ActivitySpan span : allCases<ActivitySpan>()) {
        auto* button = new QRadioButton(toQString(rawValue(span)));
        button->setObjectName(QStringLiteral("span-") + toQString(rawValue(span)));
        // The button's id is the span's enum value; the toggle handler casts it back and showLive
        // finds the button by it.
        m_spans->addButton(button, static_cast<int>(span));
        spanRow->addWidget(button);
    }
    // Toggled, not clicked: a screen reader's action toggles the button without a click.
    connect(m_spans, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        // A new choice toggles two buttons, the old one off and the new one on. Only the one
        // switched on names the span to set.
        if (checked) {
            m_manager.span.set(static_cast<ActivitySpan>(id));
        }
    });
    stack->addLayout(spanRow);

    // The figures as a small table: a row a direction, a column each for now, peak and average.
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    const char* const columns[] = {"Now", "Peak", "Average"};
    for (int column = 0; column < 3; ++column) {
        auto* heading = TextStyles::label(QString::fromLatin1(columns[column]), Style::caption,
                                          Tone::secondary);
        heading->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(heading, 0, column + 1);
    }
    grid->addWidget(TextStyles::label(QStringLiteral("Download"), Style::body), 1, 0);
    grid->addWidget(TextStyles::label(QStringLiteral("Upload"), Style::body), 2, 0);
    for (std::size_t index = 0; index < figures.size(); ++index) {
        auto* label = TextStyles::label({}, Style::body);
        label->setWordWrap(false);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setObjectName(QString::fromLatin1(figures[index].name));
        grid->addWidget(label, static_cast<int>(index / 3) + 1, static_cast<int>(index % 3) + 1);
        // Keyed by the index in figures, which is how showLive finds the label for a figure again.
        m_figures[static_cast<int>(index)] = label;
        // The widest text of both units is recorded, so that switching between bytes and bits
        // needs no new label size.
        m_widestTexts.emplace_back(
            label, QString::fromStdString(ByteFormatter::shared(DataUnit::bytes).widestString()));
        m_widestTexts.emplace_back(
            label, QString::fromStdString(ByteFormatter::shared(DataUnit::bits).widestString()));
    }
    grid->setColumnStretch(4, 1);
    stack->addLayout(grid);

    m_graph = new ActivityGraph;
    stack->addWidget(m_graph, 1);
    m_asTable = new QCheckBox(QStringLiteral("Show as table"));
    m_asTable->setObjectName(QStringLiteral("showAsTable"));
    stack->addWidget(m_asTable);
    m_table = new QTableWidget(0, 3);
    m_table->setObjectName(QStringLiteral("activityTable"));
    m_table->setAccessibleName(QStringLiteral("Speed by second"));
    m_table->setHorizontalHeaderLabels(
        {QStringLiteral("When"), QStringLiteral("Download"), QStringLiteral("Upload")});
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->hide();
    stack->addWidget(m_table, 1);
    // The visibility changes first, because showLive fills only the one of the two that is shown.
    // The other keeps old contents until it is switched to, and is then filled at once by this
    // call.
    connect(m_asTable, &QCheckBox::toggled, this, [this](bool table) {
        m_table->setVisible(table);
        m_graph->setVisible(!table);
        showLive();
    });

    stack->addWidget(TextStyles::divider());
    std::string problem;
    // The meter is made in a statement of its own. As two arguments of one call, problem could be
    // copied before makeApplicationMeter had filled it in, since the order in which arguments are
    // evaluated is unspecified.
    auto meter = m_manager.makeApplicationMeter(problem);
    m_applications = new ApplicationsTable(std::move(meter), problem);
    stack->addWidget(m_applications, 1);

    stack->addWidget(TextStyles::divider());
    stack->addWidget(TextStyles::label(QStringLiteral("Usage"), Style::headline));
    auto* totals = new QHBoxLayout;
    m_today = TextStyles::label({}, Style::body);
    m_today->setWordWrap(false);
    m_today->setObjectName(QStringLiteral("usageToday"));
    m_month = TextStyles::label({}, Style::body);
    m_month->setWordWrap(false);
    m_month->setObjectName(QStringLiteral("usageThisMonth"));
    // These samples must begin with the same words that showUsage puts before the amounts; a
    // longer wording there would no longer fit the fixed width.
    m_widestTexts.emplace_back(m_today, QStringLiteral("Today: 888.88 TB"));
    m_widestTexts.emplace_back(m_month, QStringLiteral("This month: 888.88 TB"));
    // Comes after the last entry in m_widestTexts: a label recorded later would get no fixed size
    // until the font or the style changes.
    fixChangingLabelSizes();
    totals->addWidget(m_today);
    totals->addWidget(m_month);
    totals->addStretch(1);
    stack->addLayout(totals);
    m_allowance = new QProgressBar;
    m_allowance->setObjectName(QStringLiteral("allowanceUsed"));
    m_allowance->setRange(0, 100);
    stack->addWidget(m_allowance);
    m_days = new DailyUsageChart;
    stack->addWidget(m_days);

    // Only while the window exists: nothing follows the published state once it is closed.
    connect(&m_manager.published(), &PanelStatePublishing::panelStateChanged, this,
            [this](const PanelState& state) {
                showLive();
                m_applications->follow(state);
                showUsage();
            });
    // Closes the circle for a chosen span: the button sets it on the manager, and the manager's
    // signal brings the new figures here.
    connect(&m_manager, &ActivityWindowManager::spanChanged, this, &ActivityView::showLive);
    // The window shows its figures at once instead of staying blank until the next published
    // state.
    showLive();
    showUsage();
}

// A fixed size does not follow the font by itself, so a new font or style, which may bring new
// metrics, has the sizes worked out again. Before any text is recorded this does nothing.
void ActivityView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        fixChangingLabelSizes();
    }
}

// Each label whose text follows the seconds is as wide as its widest text, so that a new value
// repaints the label alone rather than laying the whole window out again.
void ActivityView::fixChangingLabelSizes()
{
    // A label may have several entries, such as one for each unit. Its size starts as QSize's
    // default of -1 by -1 and grows to the larger of each dimension: texts needing 90 by 17 and
    // 110 by 17 give 110 by 17.
    std::map<QLabel*, QSize> sizes;
    for (const auto& [label, widest] : m_widestTexts) {
        const QFontMetrics metrics = label->fontMetrics();
        QSize& size = sizes[label];
        size = size.expandedTo({metrics.horizontalAdvance(widest) + 2 * label->margin() + 2,
                                metrics.height() + 2 * label->margin()});
    }
    for (const auto& [label, size] : sizes) {
        label->setFixedSize(size);
    }
}

// Takes no arguments and reads everything from the manager, so a published state, a changed span
// and the table switch can all call it alike.
void ActivityView::showLive()
{
    const ActivitySpan span = m_manager.span.get();
    if (QAbstractButton* button = m_spans->button(static_cast<int>(span))) {
        // Keeps the buttons in step with the manager's span. Checking a button runs the toggle
        // handler, which sets the span the manager already has; a button that is checked already
        // emits nothing, so this does not go round in circles.
        button->setChecked(true);
    }
    const PanelState& state = m_manager.published().panelState();
    const SpeedHistory& history = m_manager.published().speedHistory();
    const std::uint64_t now = m_manager.now();
    auto slots = history.lastSeconds(now, ActivitySpans::seconds(span));
    const ActivitySummary summary = ActivitySummary::of(slots);
    const ByteFormatter& formatter = ByteFormatter::shared(state.preferences.speedUnit);
    // While nothing is being measured the latest measurement counts as absent, so "now" shows 0
    // rather than the last speed. The conditional makes a temporary optional, which this reference
    // keeps alive until the function ends.
    const auto& latest = state.isMeasuring() ? state.latestMeasurement : std::nullopt;
    for (std::size_t index = 0; index < figures.size(); ++index) {
        const Figure& figure = figures[index];
        const auto& direction =
            figure.direction == NetworkDirection::download ? summary.download : summary.upload;
        double value = 0;
        switch (figure.kind) {
        case Figure::Kind::now:
            value = !latest ? 0
                    : figure.direction == NetworkDirection::download
                        ? latest->downloadBytesPerSecond()
                        : latest->uploadBytesPerSecond();
            break;
        case Figure::Kind::peak:
            value = direction.peak;
            break;
        case Figure::Kind::average:
            value = direction.average;
            break;
        }
        // Shown under its heading; read out with its name.
        QLabel* label = m_figures[static_cast<int>(index)];
        const QString shown = QString::fromStdString(formatter.formatString(value));
        // Name and text change together and only when the shown text differs, so an unchanged
        // figure is neither repainted nor announced again.
        if (label->text() != shown) {
            label->setAccessibleName(
                QStringLiteral("%1: %2").arg(QString::fromLatin1(figure.name), shown));
            label->setText(shown);
        }
    }
    // Nothing is visible yet during construction, so the first call feeds the graph.
    if (m_table->isVisible()) {
        showTable(history, now);
    } else {
        // The slots are given away here, so the summary has to be taken from them before this
        // point.
        m_graph->showHistory(std::move(slots), summary, span, state.preferences.speedUnit);
    }
}

void ActivityView::showTable(const SpeedHistory& history, std::uint64_t now)
{
    const ActivitySpan span = m_manager.span.get();
    const auto slots = history.lastSeconds(now, ActivitySpans::seconds(span));
    const ByteFormatter& formatter =
        ByteFormatter::shared(m_manager.published().panelState().preferences.speedUnit);
    // Newest first, measured seconds only.
    int rows = 0;
    // Rows are counted first because the table needs its final size before the cells are filled;
    // has_value() adds 1 for a measured second and 0 for a gap.
    for (const auto& slot : slots) {
        rows += slot.has_value();
    }
    m_table->setRowCount(rows);
    int row = 0;
    // Here back is the distance from the newest slot: of 60 slots, back 0 is slot 59, "now", and
    // back 5 is slot 54, "5 s ago". A gap advances back but not row, so with slot 58 empty the
    // second row rightly says "2 s ago".
    for (std::size_t back = 0; back < slots.size(); ++back) {
        const auto& slot = slots[slots.size() - 1 - back];
        if (!slot) {
            continue;
        }
        const QString cells[] = {
            back == 0 ? QStringLiteral("now") : QStringLiteral("%1 s ago").arg(back),
            QString::fromStdString(formatter.formatString(slot->downloadBytesPerSecond)),
            QString::fromStdString(formatter.formatString(slot->uploadBytesPerSecond)),
        };
        for (int column = 0; column < 3; ++column) {
            QTableWidgetItem* item = m_table->item(row, column);
            // A cell's item is made once, handed to the table, which owns it, and reused from then
            // on; only a differing text is written into it.
            if (!item) {
                m_table->setItem(row, column, new QTableWidgetItem(cells[column]));
            } else if (item->text() != cells[column]) {
                item->setText(cells[column]);
            }
        }
        ++row;
    }
}

void ActivityView::showUsage()
{
    const PanelState& state = m_manager.published().panelState();
    const std::uint64_t now = m_manager.now();
    // The store changes once a minute at most, when the recorder writes; the day's and the
    // month's totals come with every published state. So the store is read when the window
    // opens, a minute after each reading, and when a new day has begun.
    const bool newDay =
        state.usage && m_shownUsage && state.usage->today.total() < m_shownUsage->today.total();
    // The first test also guards the subtraction, which needs a time to read. A new day shows as a
    // total that falls, say from 5 GB to 2 MB, and then the store is read without waiting for the
    // interval.
    if (!m_reportReadAt || now - *m_reportReadAt >= storeReadIntervalNanoseconds || newDay) {
        // Until the store is open (the first reading opens it), it is asked again each second.
        m_report = m_manager.usageReport();
        // Only a report that arrived sets the time. An empty one leaves it as it was and the chart
        // with the days it last drew.
        if (m_report) {
            m_reportReadAt = now;
            m_days->showDays(m_report->days, m_report->day);
        }
    }
    // Must follow the comparison for newDay above: replaced earlier, the total would be compared
    // with itself and never be smaller.
    m_shownUsage = state.usage;
    // The published totals come first, then those of the last report, and zeros while there is
    // neither.
    const UsageSummary usage = state.usage ? *state.usage
                               : m_report  ? UsageSummary{m_report->today, m_report->thisMonth}
                                           : UsageSummary{};
    const ByteCounts& today = usage.today;
    const ByteCounts& month = usage.thisMonth;
    setText(m_today, QStringLiteral("Today: %1").arg(amount(today.total())));
    setText(m_month, QStringLiteral("This month: %1").arg(amount(month.total())));
    const AppPreferences& chosen = state.preferences;
    m_allowance->setVisible(chosen.allowanceWarnings);
    if (chosen.allowanceWarnings) {
        // The preference counts units of a billion bytes, so 50 means 50,000,000,000 bytes. The
        // division below needs it to be at least 1.
        const std::uint64_t allowance =
            static_cast<std::uint64_t>(chosen.monthlyAllowance.value()) * 1'000'000'000ULL;
        const std::uint64_t used = month.total();
        // Multiplied before dividing, since whole-number division would otherwise give 0 for
        // anything under the allowance. 37.5 GB of 50 GB gives 75; 60 GB gives 120, held at 100 to
        // stay within the bar's range, while the text still states the real amount.
        const int percent = static_cast<int>(std::min<std::uint64_t>(used * 100 / allowance, 100));
        m_allowance->setValue(percent);
        const QString text =
            QStringLiteral("%1 of %2 this month").arg(amount(used), amount(allowance));
        if (m_allowance->format() != text) {
            m_allowance->setFormat(text);
            m_allowance->setAccessibleName(QStringLiteral("Allowance: ") + text);
        }
    }
}

} // namespace nimbrel
