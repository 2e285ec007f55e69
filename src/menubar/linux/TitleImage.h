#pragma once

#include "menubar/MenuBarRenderer.h"

#include <vector>

#include <QColor>
#include <QFont>
#include <QImage>

namespace nimbrel {

// Paints the title's runs for status areas that show only an image (XEmbed trays). Such icons
// are about square, so each direction gets a line of its own where the title has both.
struct TitleImage {
    TitleImage() = delete;

    // `headerText` is the desktop's text colour for the panel, used for runs that ask for it.
    static QImage paint(const std::vector<TitleRun>& runs, const QColor& headerText,
                        qreal devicePixelRatio = 1.0);

    static QFont font(const FontDescription& description);
    static QColor color(const RunColor& color, const QColor& headerText);
    // The runs of each line: the spacer between the two directions breaks the line.
    static std::vector<std::vector<TitleRun>> lines(const std::vector<TitleRun>& runs);
};

} // namespace nimbrel
