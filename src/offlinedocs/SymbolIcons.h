#pragma once

#include <string_view>

#include <QIcon>

namespace nimbrel {

// The icon for a symbol name of the design ("chevron.backward", "book.closed", …): the matching
// freedesktop icon-theme name; without one in the theme, none (the back arrow excepted).
QIcon symbolIcon(std::string_view symbolName);
// The icon-theme name a symbol maps to; empty for an unknown symbol.
std::string_view symbolThemeName(std::string_view symbolName);

} // namespace nimbrel
