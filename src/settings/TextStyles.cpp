// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextStyles.h"

#include "base/InstalledIcon.h"
#include "menubar/AppIcon.h"
#include "offlinedocs/ResourceBundle.h"

#include <QApplication>
#include <QFile>
#include <QFrame>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPushButton>

namespace nimbrel {

// Derives the settings window's fonts, colours and small widgets from the application's current
// font and palette, and loads its images. font() and color() read QApplication afresh on each call
// and keep nothing; label(), apply() and linkButton() build on them. The widgets come back without
// a parent, so the caller has to put them in a layout or own them. The logo lookup goes from one
// source to the next until one exists.
QFont TextStyles::font(Style style, int weight)
{
    QFont font = QApplication::font();
    // pointSizeF() is -1 for a font set in pixels; 10 points then stand in, so that the scaled
    // size stays positive. From a base of 10, title2 comes to 13.5 and caption to 8.5.
    const double base = font.pointSizeF() > 0 ? font.pointSizeF() : 10.0;
    double scale = 1.0;
    int defaultWeight = QFont::Normal;
    switch (style) {
    case Style::title2:
        scale = 1.35;
        defaultWeight = QFont::Bold;
        break;
    case Style::headline:
        defaultWeight = QFont::Bold;
        break;
    case Style::subheadline:
        scale = 0.92;
        break;
    case Style::body:
        break;
    case Style::caption:
        scale = 0.85;
        break;
    case Style::caption2:
        scale = 0.8;
        break;
    }
    font.setPointSizeF(base * scale);
    // A weight of zero or more overrides the style's own; the default of -1 keeps it, so a
    // headline stays bold.
    font.setWeight(static_cast<QFont::Weight>(weight >= 0 ? weight : defaultWeight));
    return font;
}

QColor TextStyles::color(Tone tone)
{
    const QPalette palette = QApplication::palette();
    switch (tone) {
    case Tone::primary:
        return palette.color(QPalette::WindowText);
    case Tone::secondary:
        return palette.color(QPalette::PlaceholderText);
    case Tone::accent:
        return palette.color(QPalette::Highlight);
    case Tone::green:
        return QColor(0x2e, 0xa0, 0x43);
    case Tone::orange:
        return QColor(0xe0, 0x7a, 0x10);
    case Tone::red:
        return QColor(0xd7, 0x30, 0x2a);
    }
    return {};
}

QLabel* TextStyles::label(const QString& text, Style style, Tone tone, int weight)
{
    auto* label = new QLabel(text);
    // QLabel would otherwise guess the format and render a string that looks like markup as rich
    // text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    apply(label, style, tone, weight);
    return label;
}

void TextStyles::apply(QLabel* label, Style style, Tone tone, int weight)
{
    label->setFont(font(style, weight));
    if (tone == Tone::primary) {
        // An empty palette resolves nothing: the label follows its parent's, theme changes too.
        label->setPalette(QPalette());
        return;
    }
    // A toned label gets the colour as it is now and keeps it until apply() runs again.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color(tone));
    label->setPalette(palette);
}

QWidget* TextStyles::divider()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QPushButton* TextStyles::linkButton(const QString& text, Style style)
{
    auto* button = new QPushButton(text);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(font(style));
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, color(Tone::accent));
    button->setPalette(palette);
    return button;
}

QString toQString(std::string_view text)
{
    // The length goes along because a string_view need not end in a null byte.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QPixmap roundedPixmap(const QImage& image, int size, qreal radius)
{
    QPixmap pixmap(size, size);
    // A new pixmap's contents are undefined; the corners outside the clip are never painted, so
    // they must be cleared first.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, size, size), radius, radius);
    painter.setClipPath(clip);
    painter.drawImage(QRectF(0, 0, size, size),
                      image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    return pixmap;
}

QImage applicationLogo()
{
    // Compiled in, as a named image is.
    if (QFile::exists(AppIcon::resourcePath())) {
        return AppIcon::image();
    }
    const auto& bundle = SystemResourceBundle::main();
    auto found = bundle.urlForResource("AppLogo", "png", "");
    if (!found) {
        found = bundle.urlForResource("AppLogo", "png", "Assets.xcassets/AppLogo.imageset");
    }
    if (found) {
        return QImage(QString::fromStdString(found->string()));
    }
    // A relative path: it is found only when the working directory has a Resources folder with the
    // logo.
    if (QFile::exists(QStringLiteral("Resources/AppLogo.png"))) {
        return QImage(QStringLiteral("Resources/AppLogo.png"));
    }
    // The application's icon, as the desktop's icon theme has it.
    const auto& icon = InstalledIcon::current(InstalledIcon::Kind::application);
    // 256 is an upper limit: a theme with smaller images only gives a smaller logo.
    return QIcon::fromTheme(QString::fromStdString(icon.name)).pixmap(256).toImage();
}

} // namespace nimbrel
