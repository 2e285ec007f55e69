// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ActivityGraph.h"

#include "ActivitySummary.h"
#include "menubar/MenuBarAppearance.h"

#include <algorithm>
#include <cmath>

#include <QPaintEvent>
#include <QPainter>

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
    // The frame fills the whole widget with the window's background.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ActivityGraph::showHistory(std::vector<std::optional<SpeedSample>> slots,
                                const ActivitySummary& summary, ActivitySpan span, DataUnit unit)
{
    m_slots = std::move(slots);
    const SpeedAxis axis =
        SpeedAxis::fitting(std::max(summary.download.peak, summary.upload.peak), unit);
    const bool sameFrame = span == m_span && axis.labels == m_axis.labels;
    m_span = span;
    m_axis = axis;
    const QString description = text(summary.description(span, unit));
    if (description != accessibleDescription()) {
        setAccessibleDescription(description);
    }
    // While the scale holds, only the lines move: the axis and the captions stay as they are.
    if (sameFrame && m_frameKey && m_plot.isValid()) {
        update(m_plot.toAlignedRect().adjusted(-2, -2, 2, 2));
    } else {
        update();
    }
}

QRectF ActivityGraph::plotArea() const
{
    const QFontMetrics metrics = fontMetrics();
    int labelWidth = 0;
    for (const std::string& label : m_axis.labels) {
        labelWidth = std::max(labelWidth, metrics.horizontalAdvance(text(label)));
    }
    const int lineHeight = metrics.height();
    return {static_cast<qreal>(labelWidth + 8), lineHeight / 2.0,
            static_cast<qreal>(width() - labelWidth - 12), height() - lineHeight * 2.0};
}

// The background, the axis and the captions change only with the scale, the span, the size or
// the palette, so they are drawn once into a pixmap; each second only the lines are drawn.
const QPixmap& ActivityGraph::frame()
{
    const FrameKey key{size(), devicePixelRatioF(),  m_axis.labels,
                       m_span, palette().cacheKey(), font().key()};
    if (m_frameKey == key) {
        return m_frame;
    }
    m_frameKey = key;
    m_plot = plotArea();
    m_frame = QPixmap(size() * devicePixelRatioF());
    m_frame.setDevicePixelRatio(devicePixelRatioF());
    m_frame.fill(palette().color(QPalette::Window));
    if (m_plot.width() <= 0 || m_plot.height() <= 0) {
        return m_frame;
    }
    QPainter painter(&m_frame);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font());
    const int lineHeight = fontMetrics().height();
    const QColor textColor = palette().color(QPalette::WindowText);
    QColor gridColor = textColor;
    gridColor.setAlphaF(0.15);

    // The axis: a line and a label a step.
    for (std::size_t index = 0; index < m_axis.ticks.size(); ++index) {
        const double y = m_plot.bottom() - m_axis.fraction(m_axis.ticks[index]) * m_plot.height();
        painter.setPen(QPen(gridColor, 1));
        painter.drawLine(QPointF(m_plot.left(), y), QPointF(m_plot.right(), y));
        painter.setPen(textColor);
        painter.drawText(QRectF(0, y - lineHeight / 2.0, m_plot.left() - 4, lineHeight),
                         Qt::AlignRight | Qt::AlignVCenter, text(m_axis.labels[index]));
    }
    const QRectF captions(m_plot.left(), m_plot.bottom() + 2, m_plot.width(), lineHeight);
    painter.drawText(captions, Qt::AlignLeft | Qt::AlignTop, spanStart(m_span));
    painter.drawText(captions, Qt::AlignRight | Qt::AlignTop, QStringLiteral("now"));
    return m_frame;
}

void ActivityGraph::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QPixmap& background = frame();
    const QRect exposed = event->rect();
    const qreal ratio = background.devicePixelRatio();
    painter.drawPixmap(exposed, background,
                       QRectF(exposed.topLeft() * ratio, exposed.size() * ratio).toRect());
    const QRectF plot = m_plot;
    if (plot.width() <= 0 || plot.height() <= 0) {
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);

    // One line a direction, broken at every gap: a second without a measurement is not joined
    // over as if the speed had gone straight from one side to the other.
    const std::size_t count = m_slots.size();
    const auto x = [&](std::size_t index) {
        return count <= 1 ? plot.right()
                          : plot.left() + plot.width() * static_cast<double>(index) /
                                              static_cast<double>(count - 1);
    };
    std::vector<QPointF> run;
    run.reserve(count + 1);
    for (const NetworkDirection direction :
         {NetworkDirection::upload, NetworkDirection::download}) {
        const RgbColor rgb = direction == NetworkDirection::download
                                 ? MenuBarAppearance::downloadColor
                                 : MenuBarAppearance::uploadColor;
        // Bevel joins: a round join at each of up to 3600 points costs an arc apiece.
        painter.setPen(QPen(colorOf(rgb), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        const auto drawRun = [&] {
            if (run.size() == 1) {
                // A lone second shows as a dot rather than not at all.
                run.push_back(run.front() + QPointF(0.01, 0));
            }
            if (!run.empty()) {
                painter.drawPolyline(run.data(), static_cast<int>(run.size()));
            }
            run.clear();
        };
        for (std::size_t index = 0; index < count; ++index) {
            const auto& slot = m_slots[index];
            if (!slot) {
                drawRun();
                continue;
            }
            const double y =
                plot.bottom() - m_axis.fraction(slot->bytesPerSecond(direction)) * plot.height();
            // Seconds that fall on one column of pixels make one point, at their highest: the
            // hour's 3600 seconds are drawn as a few hundred points and no peak is lost.
            const double column = std::floor(x(index));
            if (!run.empty() && std::floor(run.back().x()) == column) {
                run.back().setY(std::min(run.back().y(), y));
            } else {
                run.emplace_back(x(index), y);
            }
        }
        drawRun();
    }
}

} // namespace nimbrel
