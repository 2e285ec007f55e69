// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ActivitySpan.h"
#include "ActivitySummary.h"
#include "SpeedAxis.h"
#include "measurement/DataUnit.h"
#include "measurement/SpeedHistory.h"

#include <optional>
#include <string>
#include <vector>

#include <QPixmap>
#include <QRectF>
#include <QString>
#include <QWidget>

namespace nimbrel {

// Both directions over a span of the last hour, drawn with QPainter: a line each in the panel's
// colours, broken where nothing was measured, over a speed axis in the chosen unit. Keeps only
// the slots it was last given; its accessible description says the span's figures.
class ActivityGraph : public QWidget {
    Q_OBJECT

public:
    explicit ActivityGraph(QWidget* parent = nullptr);

    // The slots, oldest first, and what they add up to.
    void showHistory(std::vector<std::optional<SpeedSample>> slots, const ActivitySummary& summary,
                     ActivitySpan span, DataUnit unit);
    const SpeedAxis& axis() const { return m_axis; }

    QSize sizeHint() const override { return {440, 180}; }
    QSize minimumSizeHint() const override { return {240, 120}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct FrameKey {
        QSize size;
        qreal pixelRatio = 1;
        std::vector<std::string> labels;
        ActivitySpan span = ActivitySpan::lastMinute;
        qint64 palette = 0;
        QString font;

        friend bool operator==(const FrameKey&, const FrameKey&) = default;
    };

    QRectF plotArea() const;
    const QPixmap& frame();

    std::vector<std::optional<SpeedSample>> m_slots;
    ActivitySpan m_span = ActivitySpan::lastMinute;
    SpeedAxis m_axis = SpeedAxis::fitting(0, DataUnit::bytes);
    std::optional<FrameKey> m_frameKey;
    QPixmap m_frame;
    QRectF m_plot;
};

} // namespace nimbrel
