// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace nimbrel {

// The desktop's text styles and semantic colours for the settings window, relative to the
// application's font and palette.
struct TextStyles {
    TextStyles() = delete;

    enum class Style { title2, headline, subheadline, body, caption, caption2 };
    enum class Tone { primary, secondary, accent, green, orange, red };

    static QFont font(Style style, int weight = -1);
    static QColor color(Tone tone);
    // A label in a style and tone, wrapping, its text selectable where it is prose.
    static QLabel* label(const QString& text, Style style, Tone tone = Tone::primary,
                         int weight = -1);
    // The style and tone for a label made elsewhere; a label's tone may change later.
    static void apply(QLabel* label, Style style, Tone tone = Tone::primary, int weight = -1);
    static QWidget* divider();
    // A flat button that looks like a link, in the accent colour.
    static QPushButton* linkButton(const QString& text, Style style);
};

QString toQString(std::string_view text);
// The image scaled into a square of `size`, its corners rounded with `radius`.
QPixmap roundedPixmap(const QImage& image, int size, qreal radius);

// The application's logo: the image compiled into the program, else the installed or
// development copy, else the application's icon from the icon theme. Null when a copy was found
// but did not load, or when the theme has no such icon either.
QImage applicationLogo();

} // namespace nimbrel
