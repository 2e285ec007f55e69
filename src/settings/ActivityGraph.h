// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ActivitySpan.h"
#include "SpeedAxis.h"
#include "measurement/DataUnit.h"
#include "measurement/SpeedHistory.h"

#include <optional>
#include <vector>

#include <QWidget>

namespace nimbrel {

// Both directions over a span of the last hour, drawn with QPainter: a line each in the panel's
// colours, broken where nothing was measured, over a speed axis in the chosen unit. Keeps only
// the slots it was last given; its accessible description says the span's figures.
class ActivityGraph : public QWidget {
    Q_OBJECT

public:
    explicit ActivityGraph(QWidget* parent = nullptr);

    void showHistory(std::vector<std::optional<SpeedSample>> slots, ActivitySpan span,
                     DataUnit unit);
    const SpeedAxis& axis() const { return m_axis; }

    QSize sizeHint() const override { return {440, 180}; }
    QSize minimumSizeHint() const override { return {240, 120}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<std::optional<SpeedSample>> m_slots;
    ActivitySpan m_span = ActivitySpan::lastMinute;
    SpeedAxis m_axis = SpeedAxis::fitting(0, DataUnit::bytes);
};

} // namespace nimbrel
