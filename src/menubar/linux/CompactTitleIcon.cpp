// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "CompactTitleIcon.h"

#include <algorithm>

#include <QFont>
#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>

namespace nimbrel {

namespace {

struct PaintedLine {
    QString text;
    QColor fill;
};

// Outlines every line into its share of `rect`.
void paintLines(QPainter& painter, const QRectF& rect, const std::vector<PaintedLine>& lines)
{
    if (lines.empty() || rect.isEmpty()) {
        return;
    }
    QFont font = QGuiApplication::font();
    font.setPixelSize(100);
    font.setWeight(QFont::Bold);
    const qreal outline = std::max(1.5, rect.height() / 14.0);
    const qreal lineHeight = rect.height() / static_cast<qreal>(lines.size());
    // A pixel between the lines; the outline needs room at the edges.
    const qreal glyphHeight = lineHeight - std::max(1.0, outline);
    const qreal availableWidth = rect.width() - outline;

    painter.setRenderHint(QPainter::Antialiasing);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        QPainterPath path;
        path.addText(0, 0, font, lines[i].text);
        const QRectF bounds = path.boundingRect();
        if (bounds.isEmpty()) {
            continue;
        }
        const qreal scaleY = glyphHeight / bounds.height();
        const qreal scaleX = std::min(scaleY, availableWidth / bounds.width());
        const qreal top = rect.top() + lineHeight * static_cast<qreal>(i) +
                          (lineHeight - bounds.height() * scaleY) / 2;
        const qreal left = rect.left() + (rect.width() - bounds.width() * scaleX) / 2;
        QTransform transform;
        transform.translate(left, top);
        transform.scale(scaleX, scaleY);
        transform.translate(-bounds.left(), -bounds.top());
        const QPainterPath placed = transform.map(path);
        painter.strokePath(placed, QPen(CompactTitleIcon::outlineFor(lines[i].fill), outline,
                                        Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.fillPath(placed, lines[i].fill);
    }
}

class Engine : public QIconEngine {
public:
    explicit Engine(std::vector<PaintedLine> lines) : m_lines(std::move(lines)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override
    {
        painter->save();
        paintLines(*painter, rect, m_lines);
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    QIconEngine* clone() const override { return new Engine(m_lines); }
    QString key() const override { return QStringLiteral("nimbrel-compact-title"); }

private:
    std::vector<PaintedLine> m_lines;
};

std::vector<PaintedLine> painted(const std::vector<CompactLine>& lines, const QColor& headerText)
{
    std::vector<PaintedLine> result;
    for (const CompactLine& line : lines) {
        result.push_back(
            {QString::fromStdString(line.text), CompactTitleIcon::color(line.color, headerText)});
    }
    return result;
}

} // namespace

QIcon CompactTitleIcon::icon(const std::vector<CompactLine>& lines, const QColor& headerText)
{
    return QIcon(new Engine(painted(lines, headerText)));
}

QImage CompactTitleIcon::paint(const std::vector<CompactLine>& lines, const QColor& headerText,
                               int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintLines(painter, QRectF(0, 0, size, size), painted(lines, headerText));
    return image;
}

QColor CompactTitleIcon::color(const RunColor& color, const QColor& headerText)
{
    if (color.kind == RunColor::Kind::headerText) {
        return headerText;
    }
    QColor fixed(color.rgb.red, color.rgb.green, color.rgb.blue);
    fixed.setAlphaF(static_cast<float>(color.rgb.alpha));
    return fixed;
}

QColor CompactTitleIcon::outlineFor(const QColor& fill)
{
    // The direction colours are mid-tones: they take a dark outline, as light text does.
    return qGray(fill.rgb()) > 90 ? QColor(0, 0, 0, 200) : QColor(255, 255, 255, 220);
}

} // namespace nimbrel
