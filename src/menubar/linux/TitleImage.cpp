/*
 * Measures styled title runs, then draws them left-aligned into a transparent image just large
 * enough to hold them. Painting first splits the runs into lines, then walks those lines twice:
 * once to find the widest line and the tallest font, once to draw. Both walks convert fonts the
 * same way, so the measured advances match the drawn positions. No state is kept between calls.
 */
#include "TitleImage.h"

#include <algorithm>

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>

namespace nimbrel {

namespace {

QString qtText(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

QFont TitleImage::font(const FontDescription& description)
{
    QFont font = QGuiApplication::font();
    font.setPointSizeF(description.pointSize);
    switch (description.weight) {
    case FontDescription::Weight::regular:
        font.setWeight(QFont::Normal);
        break;
    case FontDescription::Weight::medium:
        font.setWeight(QFont::Medium);
        break;
    case FontDescription::Weight::semibold:
        font.setWeight(QFont::DemiBold);
        break;
    }
    return font;
}

QColor TitleImage::color(const RunColor& color, const QColor& headerText)
{
    if (color.kind == RunColor::Kind::headerText) {
        return headerText;
    }
    QColor fixed(color.rgb.red, color.rgb.green, color.rgb.blue);
    fixed.setAlphaF(static_cast<float>(color.rgb.alpha));
    return fixed;
}

std::vector<std::vector<TitleRun>> TitleImage::lines(const std::vector<TitleRun>& runs)
{
    // Starting with one empty line means the result is never empty; a leading, trailing or doubled
    // spacer leaves an empty line that still takes up height.
    std::vector<std::vector<TitleRun>> lines(1);
    for (const TitleRun& run : runs) {
        if (run.kind == TitleRun::Kind::text &&
            run.text == MenuBarAppearance::separateSpeedsSpacer) {
            lines.emplace_back();
            continue;
        }
        lines.back().push_back(run);
    }
    return lines;
}

QImage TitleImage::paint(const std::vector<TitleRun>& runs, const QColor& headerText,
                         qreal devicePixelRatio)
{
    const auto lines = TitleImage::lines(runs);
    // The floors of 1 keep the image from having no pixels when there is no text.
    qreal width = 1;
    qreal lineHeight = 1;
    for (const auto& line : lines) {
        qreal lineWidth = 0;
        for (const TitleRun& run : line) {
            const QFontMetricsF metrics(font(run.font));
            lineWidth += metrics.horizontalAdvance(qtText(run.text));
            lineHeight = std::max(lineHeight, metrics.height());
        }
        width = std::max(width, lineWidth);
    }

    // Rounded up so that no fraction is cut off: at ratio 1.5, a width of 40.2 gives 61 pixels and
    // two lines of 15 give 45.
    QImage image(qCeil(width * devicePixelRatio),
                 qCeil(lineHeight * static_cast<qreal>(lines.size()) * devicePixelRatio),
                 QImage::Format_ARGB32_Premultiplied);
    // Set before the painter opens, so the drawing below uses the same logical units as the
    // measuring.
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    qreal y = 0;
    for (const auto& line : lines) {
        qreal x = 0;
        for (const TitleRun& run : line) {
            const QFont runFont = font(run.font);
            const QFontMetricsF metrics(runFont);
            painter.setFont(runFont);
            painter.setPen(color(run.color, headerText));
            // The point given is the baseline, so the ascent moves the text down from the line's
            // top.
            painter.drawText(QPointF(x, y + metrics.ascent()), qtText(run.text));
            x += metrics.horizontalAdvance(qtText(run.text));
        }
        y += lineHeight;
    }
    return image;
}

} // namespace nimbrel
