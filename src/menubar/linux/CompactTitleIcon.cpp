// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "CompactTitleIcon.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <unordered_map>

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace nimbrel {

namespace {

struct PaintedLine {
    QString text;
    QColor fill;
};

// A character's outline in the large bold font the lines are scaled from, set `x` along its line.
struct SetGlyph {
    char16_t character = 0;
    QPainterPath path;
    qreal x = 0;
};

// One glyph filled at one scale, colour and offset within a pixel, and where its image lies
// from the pixel its origin falls in.
struct FilledGlyph {
    QImage image;
    QPoint offset;
};

// Taking a glyph's outline from the font (with the font's hinting program run at that size) costs
// far more than drawing it, and filling it costs more than copying its pixels, while the tray
// draws the same few characters each time the speed changes: each outline is taken once, and each
// glyph filled once for each scale and position within a pixel the lines put it at. The compact
// texts are digits, a point and a unit letter, between which fonts do not kern. Both are kept
// for the desktop's font, and taken again when it changes.
class GlyphCache {
public:
    static GlyphCache& current()
    {
        static GlyphCache cache;
        QFont large = QGuiApplication::font();
        large.setPixelSize(100);
        large.setWeight(QFont::Bold);
        if (large != cache.m_font) {
            cache = GlyphCache();
            cache.m_font = large;
        }
        return cache;
    }

    std::vector<SetGlyph> line(const QString& text)
    {
        std::vector<SetGlyph> line;
        qreal x = 0;
        for (const QChar character : text) {
            auto known = m_outlines.find(character.unicode());
            if (known == m_outlines.end()) {
                Outline outline;
                outline.path.addText(0, 0, m_font, QString(character));
                outline.advance = QFontMetricsF(m_font).horizontalAdvance(character);
                known = m_outlines.emplace(character.unicode(), std::move(outline)).first;
            }
            line.push_back({character.unicode(), known->second.path, x});
            x += known->second.advance;
        }
        return line;
    }

    // `glyph` scaled by `scale` and filled in `colour`, its origin `fraction` of a pixel from a
    // pixel's corner.
    const FilledGlyph& filled(const SetGlyph& glyph, const QSizeF& scale, const QPointF& fraction,
                              const QColor& colour)
    {
        const Key key{glyph.character, scale.width(), scale.height(),
                      fraction.x(),    fraction.y(),  colour.rgba()};
        auto known = m_filled.find(key);
        if (known != m_filled.end()) {
            return known->second;
        }
        // Lines of new widths keep adding scales; a few hundred small images at most.
        if (m_filled.size() >= maximumFilled) {
            m_filled.clear();
        }
        const QTransform placement(scale.width(), 0, 0, scale.height(), fraction.x(), fraction.y());
        const QRect area = placement.mapRect(glyph.path.boundingRect()).toAlignedRect();
        FilledGlyph result{QImage(area.size(), QImage::Format_ARGB32_Premultiplied),
                           area.topLeft()};
        result.image.fill(Qt::transparent);
        if (!area.isEmpty()) {
            QPainter painter(&result.image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.translate(-area.topLeft());
            painter.setTransform(placement, true);
            painter.fillPath(glyph.path, colour);
        }
        return m_filled.emplace(key, std::move(result)).first->second;
    }

private:
    struct Outline {
        QPainterPath path;
        qreal advance = 0;
    };
    using Key = std::tuple<char16_t, qreal, qreal, qreal, qreal, QRgb>;
    static constexpr std::size_t maximumFilled = 512;

    QFont m_font;
    std::unordered_map<char16_t, Outline> m_outlines;
    std::map<Key, FilledGlyph> m_filled;
};

// The glyphs of one line, placed on the canvas by `placement` (a scale and a shift), in `colour`
// on a transparent image of `size`.
QImage filled(GlyphCache& cache, const std::vector<SetGlyph>& glyphs, const QTransform& placement,
              const QColor& colour, const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const QSizeF scale(placement.m11(), placement.m22());
    for (const SetGlyph& glyph : glyphs) {
        const QPointF origin = placement.map(QPointF(glyph.x, 0));
        const QPoint pixel(qFloor(origin.x()), qFloor(origin.y()));
        const FilledGlyph& drawn = cache.filled(glyph, scale, origin - QPointF(pixel), colour);
        painter.drawImage(pixel + drawn.offset, drawn.image);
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

    GlyphCache& cache = GlyphCache::current();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::vector<SetGlyph> glyphs = cache.line(lines[i].text);
        QRectF bounds;
        for (const SetGlyph& glyph : glyphs) {
            bounds = bounds.united(glyph.path.boundingRect().translated(glyph.x, 0));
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
        const QImage body = filled(cache, glyphs, placement, lines[i].fill, canvas);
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

QImage CompactTitleIcon::paint(const std::vector<CompactLine>& lines, const QColor& headerText,
                               QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintLines(painter, QRectF(QPointF(0, 0), size), painted(lines, headerText));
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
