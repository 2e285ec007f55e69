// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "CompactTitleIcon.h"

#include <algorithm>
#include <unordered_map>

#include <QFont>
#include <QFontMetricsF>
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

// The outline of `text` in the large bold font the lines are scaled from. Taking a glyph's outline
// from the font (with the font's hinting program run at that size) costs far more than drawing
// it, and the tray is repainted each time the speed changes, so each character's outline is
// taken once and the lines are set from them. The compact texts are digits, a point and a unit
// letter, between which fonts do not kern. One path per character, set along the line.
std::vector<QPainterPath> outlineOf(const QString& text)
{
    struct Glyph {
        QPainterPath path;
        qreal advance = 0;
    };
    static QFont font;
    static std::unordered_map<char16_t, Glyph> glyphs;
    // Taken again when the desktop's font changes.
    QFont large = QGuiApplication::font();
    large.setPixelSize(100);
    large.setWeight(QFont::Bold);
    if (large != font) {
        font = large;
        glyphs.clear();
    }
    std::vector<QPainterPath> line;
    qreal x = 0;
    for (const QChar character : text) {
        auto known = glyphs.find(character.unicode());
        if (known == glyphs.end()) {
            Glyph glyph;
            glyph.path.addText(0, 0, font, QString(character));
            glyph.advance = QFontMetricsF(font).horizontalAdvance(character);
            known = glyphs.emplace(character.unicode(), std::move(glyph)).first;
        }
        line.push_back(known->second.path.translated(x, 0));
        x += known->second.advance;
    }
    return line;
}

// The glyphs of one line filled in `colour` on a transparent image of `size`, one glyph at a
// time: Qt hands the spans of a larger fill to helper threads, which for an image this small
// costs more in waking them than it saves.
QImage filled(const std::vector<QPainterPath>& glyphs, const QTransform& placement,
              const QColor& colour, const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setTransform(placement);
    for (const QPainterPath& glyph : glyphs) {
        painter.fillPath(glyph, colour);
    }
    return image;
}

// The same shape in another colour.
QImage recoloured(QImage image, const QColor& colour)
{
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), colour);
    return image;
}

// Outlines every line into its share of `rect`. The outline is the glyphs' own shape laid around
// them a pixel or more each way, not a stroked path: stroking the curves of every glyph cost the
// tray most of a millisecond each time the speed changed.
void paintLines(QPainter& painter, const QRectF& rect, const std::vector<PaintedLine>& lines)
{
    if (lines.empty() || rect.isEmpty()) {
        return;
    }
    const qreal outline = std::max(1.5, rect.height() / 14.0);
    const int spread = std::max(1, qRound(outline / 2));
    const qreal lineHeight = rect.height() / static_cast<qreal>(lines.size());
    // A pixel between the lines; the outline needs room at the edges.
    const qreal glyphHeight = lineHeight - std::max(1.0, outline);
    const qreal availableWidth = rect.width() - outline;
    const QSize canvas = rect.toAlignedRect().size();

    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::vector<QPainterPath> glyphs = outlineOf(lines[i].text);
        QRectF bounds;
        for (const QPainterPath& glyph : glyphs) {
            bounds = bounds.united(glyph.boundingRect());
        }
        if (bounds.isEmpty()) {
            continue;
        }
        const qreal scaleY = glyphHeight / bounds.height();
        const qreal scaleX = std::min(scaleY, availableWidth / bounds.width());
        const qreal top =
            lineHeight * static_cast<qreal>(i) + (lineHeight - bounds.height() * scaleY) / 2;
        const qreal left = (rect.width() - bounds.width() * scaleX) / 2;
        QTransform placement;
        placement.translate(left, top);
        placement.scale(scaleX, scaleY);
        placement.translate(-bounds.left(), -bounds.top());
        const QImage body = filled(glyphs, placement, lines[i].fill, canvas);
        const QImage halo = recoloured(body, CompactTitleIcon::outlineFor(lines[i].fill));
        const QPointF origin = rect.topLeft();
        // Every offset within a disc of the outline's reach, so no gap opens at a corner.
        for (int dy = -spread; dy <= spread; ++dy) {
            for (int dx = -spread; dx <= spread; ++dx) {
                if ((dx != 0 || dy != 0) && dx * dx + dy * dy <= spread * spread + 1) {
                    painter.drawImage(origin + QPointF(dx, dy), halo);
                }
            }
        }
        painter.drawImage(origin, body);
    }
}

class Engine : public QIconEngine {
public:
    explicit Engine(std::vector<PaintedLine> lines) : m_lines(std::move(lines)) {}

    // A tray repaints its slot more often than the text changes (exposures, its own redraws):
    // the drawing is kept for the last size asked.
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawImage(rect, drawn(rect.size() * ratio));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        return QPixmap::fromImage(drawn(size));
    }

    QIconEngine* clone() const override { return new Engine(m_lines); }
    QString key() const override { return QStringLiteral("nimbrel-compact-title"); }

private:
    const QImage& drawn(const QSize& size)
    {
        if (m_drawn.size() != size) {
            m_drawn = QImage(size, QImage::Format_ARGB32_Premultiplied);
            m_drawn.fill(Qt::transparent);
            QPainter painter(&m_drawn);
            paintLines(painter, QRectF(QPointF(0, 0), size), m_lines);
        }
        return m_drawn;
    }

    std::vector<PaintedLine> m_lines;
    QImage m_drawn;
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
