// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

#include <QColor>
#include <QIcon>

namespace nimbrel {

// The icon for a symbol name of the design ("chevron.backward", "book.closed", …): the desktop
// icon theme's matching icon when a real theme is in use, otherwise Nimbrel's own drawing of the
// symbol in `color`. Null for an unknown symbol.
QIcon symbolIcon(std::string_view symbolName, const QColor& color);
// The freedesktop icon-theme name a symbol maps to; empty for an unknown symbol.
std::string_view symbolThemeName(std::string_view symbolName);
// Nimbrel's own drawing of the symbol, in `color`; null for an unknown symbol.
QIcon bundledSymbolIcon(std::string_view symbolName, const QColor& color);

} // namespace nimbrel
