// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "menubar/CompactTitle.h"
#include "menubar/IconGraph.h"

#include <vector>

#include <QColor>
#include <QImage>
#include <QSize>

namespace nimbrel {

// The compact title as an image drawn at whatever size the tray gives its slot (16 to 64 px
// and beyond): each line fills its share of the height, squeezed sideways when it would
// not fit, filled in its colour and outlined in a contrasting one so it reads on dark and light
// trays alike.
struct CompactTitleIcon {
    CompactTitleIcon() = delete;

    // `headerText` is the desktop's text colour, for lines without a colour of their own.
    // `graph`, if any, is drawn faintly behind the lines, a column of pixels a second or more.
    static QImage paint(const std::vector<CompactLine>& lines, const QColor& headerText, QSize size,
                        const IconGraph& graph = {});
    static QColor color(const RunColor& color, const QColor& headerText);
    static QColor outlineFor(const QColor& fill);
};

} // namespace nimbrel
