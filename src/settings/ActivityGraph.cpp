// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ActivityGraph.h"

#include "ActivitySummary.h"
#include "menubar/MenuBarAppearance.h"

#include <algorithm>

#include <QPainter>
#include <QPainterPath>

namespace nimbrel {

namespace {

QColor colorOf(RgbColor rgb)
{
    return QColor(rgb.red, rgb.green, rgb.blue);
}

QString text(const std::string& value)
{
    return QString::fromStdString(value);
}

QString spanStart(ActivitySpan span)
{
    switch (span) {
    case ActivitySpan::lastMinute:
        return QStringLiteral("60 s ago");
    case ActivitySpan::lastTenMinutes:
        return QStringLiteral("10 min ago");
    case ActivitySpan::lastHour:
        return QStringLiteral("1 h ago");
    }
    return {};
}

} // namespace

ActivityGraph::ActivityGraph(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("activityGraph"));
    setAccessibleName(QStringLiteral("Speed graph"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Only what changed is drawn again, over the window's own background.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void ActivityGraph::showHistory(std::vector<std::optional<SpeedSample>> slots, ActivitySpan span,
                                DataUnit unit)
{
    const ActivitySummary summary = ActivitySummary::of(slots);
    m_slots = std::move(slots);
    m_span = span;
    m_axis = SpeedAxis::fitting(std::max(summary.download.peak, summary.upload.peak), unit);
    const QString description = text(summary.description(span, unit));
    if (description != accessibleDescription()) {
        setAccessibleDescription(description);
    }
    update();
}

void ActivityGraph::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFontMetrics metrics = fontMetrics();
    int labelWidth = 0;
    for (const std::string& label : m_axis.labels) {
        labelWidth = std::max(labelWidth, metrics.horizontalAdvance(text(label)));
    }
    const int lineHeight = metrics.height();
    const QRectF plot(labelWidth + 8, lineHeight / 2.0, width() - labelWidth - 12,
                      height() - lineHeight * 2.0);
    if (plot.width() <= 0 || plot.height() <= 0) {
        return;
    }
    const QColor textColor = palette().color(QPalette::WindowText);
    QColor gridColor = textColor;
    gridColor.setAlphaF(0.15);

    // The axis: a line and a label a step.
    for (std::size_t index = 0; index < m_axis.ticks.size(); ++index) {
        const double y = plot.bottom() - m_axis.fraction(m_axis.ticks[index]) * plot.height();
        painter.setPen(QPen(gridColor, 1));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(textColor);
        painter.drawText(QRectF(0, y - lineHeight / 2.0, labelWidth + 4, lineHeight),
                         Qt::AlignRight | Qt::AlignVCenter, text(m_axis.labels[index]));
    }
    painter.drawText(QRectF(plot.left(), plot.bottom() + 2, plot.width(), lineHeight),
                     Qt::AlignLeft | Qt::AlignTop, spanStart(m_span));
    painter.drawText(QRectF(plot.left(), plot.bottom() + 2, plot.width(), lineHeight),
                     Qt::AlignRight | Qt::AlignTop, QStringLiteral("now"));

    // One line a direction, broken at every gap: a second without a measurement is not joined
    // over as if the speed had gone straight from one side to the other.
    const std::size_t count = m_slots.size();
    const auto x = [&](std::size_t index) {
        return count <= 1 ? plot.right()
                          : plot.left() + plot.width() * static_cast<double>(index) /
                                              static_cast<double>(count - 1);
    };
    for (const NetworkDirection direction :
         {NetworkDirection::upload, NetworkDirection::download}) {
        QPainterPath path;
        bool drawing = false;
        for (std::size_t index = 0; index < count; ++index) {
            const auto& slot = m_slots[index];
            if (!slot) {
                drawing = false;
                continue;
            }
            const QPointF point(x(index),
                                plot.bottom() - m_axis.fraction(slot->bytesPerSecond(direction)) *
                                                    plot.height());
            if (drawing) {
                path.lineTo(point);
            } else {
                path.moveTo(point);
                // A lone second shows as a dot rather than not at all.
                path.lineTo(point + QPointF(0.01, 0));
                drawing = true;
            }
        }
        const RgbColor rgb = direction == NetworkDirection::download
                                 ? MenuBarAppearance::downloadColor
                                 : MenuBarAppearance::uploadColor;
        painter.setPen(QPen(colorOf(rgb), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(path);
    }
}

} // namespace nimbrel
