// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "CompactTitleIcon.h"

#include "menubar/MenuBarAppearance.h"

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

// One glyph filled at one scale, colour and offset within a pixel, and its outline: the same
// shape in the contrasting colour laid around it at every offset within a disc of `spread`
// pixels. Each image's offset says where it lies from the pixel the glyph's origin falls in.
struct FilledGlyph {
    QImage body;
    QPoint bodyOffset;
    QImage outline;
    QPoint outlineOffset;
};

// Taking a glyph's outline from the font (with the font's hinting program run at that size) costs
// far more than drawing it, and filling it costs more than copying its pixels, while the tray
// draws the same few characters each time the speed changes: each outline is taken once, and each
// glyph filled and outlined once for each scale and position within a pixel the lines put it
// at. The compact texts are digits, a point and a unit letter, between which fonts do not kern.
// Both are kept for the desktop's font, and taken again when it changes.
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

    // The glyphs of `text` set along a line, and the box it is fitted by: from the pen's start
    // to its end along the line, and from the top of the digits to their foot (widened for any
    // glyph that reaches beyond). Lines of one pattern ("123K", "456K") thus come out at the same
    // scale and places, where their glyphs are already filled; fitting the ink instead gave each
    // text a scale of its own.
    std::vector<SetGlyph> line(const QString& text, QRectF& box)
    {
        std::vector<SetGlyph> line;
        QRectF ink;
        qreal x = 0;
        for (const QChar character : text) {
            const Outline& outline = outlineOf(character.unicode());
            line.push_back({character.unicode(), outline.path, x});
            ink = ink.united(outline.path.boundingRect().translated(x, 0));
            x += outline.advance;
        }
        if (m_digits.isNull()) {
            for (char16_t digit = u'0'; digit <= u'9'; ++digit) {
                m_digits = m_digits.united(outlineOf(digit).path.boundingRect());
            }
        }
        box = ink.isEmpty() ? ink : QRectF(0, m_digits.top(), x, m_digits.height()).united(ink);
        return line;
    }

    // Room for `count` more filled glyphs, so that those already looked up for a drawing stay
    // valid while it looks up the rest. Lines of new widths keep adding scales: a few hundred
    // small images at most.
    void makeRoom(std::size_t count)
    {
        if (m_filled.size() + count > maximumFilled) {
            m_filled.clear();
        }
    }

    // `glyph` scaled by `scale` and filled in `colour`, its origin `fraction` of a pixel from a
    // pixel's corner, outlined `spread` pixels wide.
    const FilledGlyph& filled(const SetGlyph& glyph, const QSizeF& scale, const QPointF& fraction,
                              const QColor& colour, int spread)
    {
        const Key key{glyph.character, scale.width(), scale.height(), fraction.x(),
                      fraction.y(),    colour.rgba(), spread};
        auto known = m_filled.find(key);
        if (known != m_filled.end()) {
            return known->second;
        }
        const QTransform placement(scale.width(), 0, 0, scale.height(), fraction.x(), fraction.y());
        const QRect area = placement.mapRect(glyph.path.boundingRect()).toAlignedRect();
        FilledGlyph result{QImage(area.size(), QImage::Format_ARGB32_Premultiplied), area.topLeft(),
                           QImage(area.size() + QSize(2 * spread, 2 * spread),
                                  QImage::Format_ARGB32_Premultiplied),
                           area.topLeft() - QPoint(spread, spread)};
        result.body.fill(Qt::transparent);
        result.outline.fill(Qt::transparent);
        if (!area.isEmpty()) {
            QPainter painter(&result.body);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.translate(-area.topLeft());
            painter.setTransform(placement, true);
            painter.fillPath(glyph.path, colour);
            painter.end();
            const QImage shape = recoloured(result.body, CompactTitleIcon::outlineFor(colour));
            painter.begin(&result.outline);
            // Every offset within the disc, so no gap opens at a corner.
            for (int dy = -spread; dy <= spread; ++dy) {
                for (int dx = -spread; dx <= spread; ++dx) {
                    if ((dx != 0 || dy != 0) && dx * dx + dy * dy <= spread * spread + 1) {
                        painter.drawImage(QPoint(spread + dx, spread + dy), shape);
                    }
                }
            }
        }
        return m_filled.emplace(key, std::move(result)).first->second;
    }

private:
    struct Outline {
        QPainterPath path;
        qreal advance = 0;
    };

    const Outline& outlineOf(char16_t character)
    {
        auto known = m_outlines.find(character);
        if (known == m_outlines.end()) {
            Outline outline;
            outline.path.addText(0, 0, m_font, QString(QChar(character)));
            outline.advance = QFontMetricsF(m_font).horizontalAdvance(QChar(character));
            known = m_outlines.emplace(character, std::move(outline)).first;
        }
        return known->second;
    }
    // The same shape in another colour.
    static QImage recoloured(QImage image, const QColor& colour)
    {
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), colour);
        return image;
    }

    using Key = std::tuple<char16_t, qreal, qreal, qreal, qreal, QRgb, int>;
    static constexpr std::size_t maximumFilled = 512;

    QFont m_font;
    std::unordered_map<char16_t, Outline> m_outlines;
    QRectF m_digits;
    std::map<Key, FilledGlyph> m_filled;
};

// `over` laid over `under`, both premultiplied ARGB32. Without a branch, so that the compiler
// can do several pixels at once; an opaque pixel keeps nothing of what was under it, a clear one
// all of it.
quint32 blended(quint32 under, quint32 over)
{
    const quint32 keep = 0xffU - (over >> 24U);
    // Each channel of the pixel under it times keep / 255, two channels at a time.
    quint32 redBlue = (under & 0xff00ffU) * keep;
    redBlue = ((redBlue + ((redBlue >> 8U) & 0xff00ffU) + 0x800080U) >> 8U) & 0xff00ffU;
    quint32 alphaGreen = ((under >> 8U) & 0xff00ffU) * keep;
    alphaGreen = (alphaGreen + ((alphaGreen >> 8U) & 0xff00ffU) + 0x800080U) & 0xff00ff00U;
    return over + (alphaGreen | redBlue);
}

// `source` laid over `target` with its top left at `at`, both premultiplied ARGB32. Each
// drawing lays a few glyph-sized images; a painter would bring its whole raster engine into
// the cache for them every time the speed changes.
void layOver(QImage& target, const QImage& source, QPoint at)
{
    const QRect area = QRect(at, source.size()).intersected(target.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* from = reinterpret_cast<const quint32*>(source.constScanLine(y - at.y())) +
                           (area.left() - at.x());
        auto* to = reinterpret_cast<quint32*>(target.scanLine(y)) + area.left();
        for (int x = 0; x < area.width(); ++x) {
            to[x] = blended(to[x], from[x]);
        }
    }
}

// Each series as columns rising from the foot of the icon, in its direction's colour at a third
// of its strength, so that the digits over it stay what the eye reads.
void paintGraph(QImage& image, const IconGraph& graph)
{
    const int width = image.width();
    const int height = image.height();
    for (const IconGraph::Series& series : graph.series) {
        const std::size_t count = series.heights.size();
        if (count == 0) {
            continue;
        }
        const RgbColor rgb = series.direction == NetworkDirection::download
                                 ? MenuBarAppearance::downloadColor
                                 : MenuBarAppearance::uploadColor;
        const quint32 faint = qPremultiply(qRgba(rgb.red, rgb.green, rgb.blue, 0x55));
        for (int x = 0; x < width; ++x) {
            const auto& steps =
                series
                    .heights[static_cast<std::size_t>(x) * count / static_cast<std::size_t>(width)];
            if (!steps || *steps == 0) {
                continue;
            }
            // At least a pixel for any traffic at all.
            const int rise = std::max(1, *steps * height / IconGraph::steps);
            for (int y = height - rise; y < height; ++y) {
                auto* pixel = reinterpret_cast<quint32*>(image.scanLine(y)) + x;
                *pixel = blended(*pixel, faint);
            }
        }
    }
}

// Outlines every line into its share of `image`. The outline is the glyphs' own shape laid around
// them a pixel or more each way, not a stroked path: stroking the curves of every glyph cost the
// tray most of a millisecond each time the speed changed.
void paintLines(QImage& image, const std::vector<PaintedLine>& lines)
{
    const QSizeF area = image.size();
    if (lines.empty() || area.isEmpty()) {
        return;
    }
    const qreal outline = std::max(1.5, area.height() / 14.0);
    const int spread = std::max(1, qRound(outline / 2));
    const qreal lineHeight = area.height() / static_cast<qreal>(lines.size());
    // A pixel between the lines; the outline needs room at the edges.
    const qreal glyphHeight = lineHeight - std::max(1.0, outline);
    const qreal availableWidth = area.width() - outline;

    GlyphCache& cache = GlyphCache::current();
    std::size_t characters = 0;
    for (const PaintedLine& line : lines) {
        characters += static_cast<std::size_t>(line.text.size());
    }
    cache.makeRoom(characters);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        QRectF bounds;
        const std::vector<SetGlyph> glyphs = cache.line(lines[i].text, bounds);
        if (bounds.isEmpty()) {
            continue;
        }
        const qreal scaleY = glyphHeight / bounds.height();
        const qreal scaleX = std::min(scaleY, availableWidth / bounds.width());
        const qreal top =
            lineHeight * static_cast<qreal>(i) + (lineHeight - bounds.height() * scaleY) / 2;
        const qreal left = (area.width() - bounds.width() * scaleX) / 2;
        QTransform placement;
        placement.translate(left, top);
        placement.scale(scaleX, scaleY);
        placement.translate(-bounds.left(), -bounds.top());
        const QSizeF scale(scaleX, scaleY);
        std::vector<std::pair<QPoint, const FilledGlyph*>> placed;
        for (const SetGlyph& glyph : glyphs) {
            const QPointF origin = placement.map(QPointF(glyph.x, 0));
            const QPoint pixel(qFloor(origin.x()), qFloor(origin.y()));
            placed.emplace_back(
                pixel, &cache.filled(glyph, scale, origin - QPointF(pixel), lines[i].fill, spread));
        }
        // The outlines first: the next glyph's must not cover the edge of this one.
        for (const auto& [pixel, glyph] : placed) {
            layOver(image, glyph->outline, pixel + glyph->outlineOffset);
        }
        for (const auto& [pixel, glyph] : placed) {
            layOver(image, glyph->body, pixel + glyph->bodyOffset);
        }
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
                               QSize size, const IconGraph& graph)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    paintGraph(image, graph);
    paintLines(image, painted(lines, headerText));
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
