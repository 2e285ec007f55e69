#include "SymbolIcons.h"

#include <array>
#include <utility>

#include <QApplication>
#include <QStyle>

namespace nimbrel {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 10> themeNames{{
    {"chevron.backward", "go-previous"},
    {"gearshape.arrow.triangle.2.circlepath", "preferences-system"},
    {"book.closed", "help-contents"},
    {"doc.text", "text-x-generic"},
    {"hand.raised.shield", "security-high"},
    {"network", "network-transmit-receive"},
    {"gearshape", "preferences-system"},
    {"info.circle", "help-about"},
    {"slider.horizontal.3", "preferences-desktop"},
    {"book.pages", "accessories-dictionary"},
}};

} // namespace

std::string_view symbolThemeName(std::string_view symbolName)
{
    for (const auto& [symbol, theme] : themeNames) {
        if (symbol == symbolName) {
            return theme;
        }
    }
    return {};
}

QIcon symbolIcon(std::string_view symbolName)
{
    const std::string_view theme = symbolThemeName(symbolName);
    const QString name = QString::fromLatin1(theme.data(), static_cast<int>(theme.size()));
    if (!theme.empty() && QIcon::hasThemeIcon(name)) {
        return QIcon::fromTheme(name);
    }
    // The style's own icons exist on every desktop.
    const auto standard =
        symbolName == "chevron.backward" ? QStyle::SP_ArrowBack : QStyle::SP_FileIcon;
    return QApplication::style()->standardIcon(standard);
}

} // namespace nimbrel
