// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "SymbolIcons.h"

#include <array>
#include <utility>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPixmap>

// Resources compiled into a static library must be registered by name, outside any namespace.
static void registerSymbolResources()
{
    // The initializer of a function-local static runs once, even with concurrent callers, so
    // repeated icon requests register the resources a single time.
    static const bool registered = [] {
        Q_INIT_RESOURCE(symbols);
        return true;
    }();
    (void)registered;
}

namespace nimbrel {

namespace {

// The size is spelled out: a new pair needs it raised, or the initializer no longer compiles.
constexpr std::array<std::pair<std::string_view, std::string_view>, 13> themeNames{{
    {"chevron.backward", "go-previous"},
    {"chevron.forward", "go-next"},
    {"gearshape.arrow.triangle.2.circlepath", "preferences-system"},
    {"book.closed", "help-contents"},
    {"doc.text", "text-x-generic"},
    {"hand.raised.shield", "security-high"},
    {"network", "network-transmit-receive"},
    {"info.circle", "help-about"},
    {"slider.horizontal.3", "preferences-desktop"},
    {"book.pages", "accessories-dictionary"},
    {"checkmark.circle.fill", "emblem-ok-symbolic"},
    {"exclamationmark.triangle.fill", "dialog-warning"},
    {"chart.bar", "utilities-system-monitor"},
}};

// Without a desktop theme Qt falls back to "hicolor", which holds application icons only.
bool desktopThemeInUse()
{
    const QString theme = QIcon::themeName();
    return !theme.isEmpty() && theme != QStringLiteral("hicolor");
}

} // namespace

std::string_view symbolThemeName(std::string_view symbolName)
{
    // The match is exact and case-sensitive: "network" gives "network-transmit-receive", "Network"
    // gives an empty view.
    for (const auto& [symbol, theme] : themeNames) {
        if (symbol == symbolName) {
            return theme;
        }
    }
    return {};
}

QIcon bundledSymbolIcon(std::string_view symbolName, const QColor& color)
{
    // Must come before the lookup below, which finds only registered resources.
    registerSymbolResources();
    // For "book.closed" this is ":/nimbrel/symbols/book.closed.png".
    const QString path =
        QStringLiteral(":/nimbrel/symbols/") +
        QString::fromLatin1(symbolName.data(), static_cast<int>(symbolName.size())) +
        QStringLiteral(".png");
    if (!QFile::exists(path)) {
        return {};
    }
    // The drawings are black on transparent: keep their shape, take the colour.
    QImage image(path);
    // The composition below needs an alpha channel, which the loaded format may lack.
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    // SourceIn keeps the fill only in proportion to the alpha already there: with an opaque
    // colour, a half-transparent edge pixel stays half transparent and an empty one stays empty.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    // Painting has to finish before the image is converted to a pixmap.
    painter.end();
    return QIcon(QPixmap::fromImage(image));
}

QIcon symbolIcon(std::string_view symbolName, const QColor& color)
{
    const std::string_view theme = symbolThemeName(symbolName);
    const QString name = QString::fromLatin1(theme.data(), static_cast<int>(theme.size()));
    // A theme may lack the mapped name, so it is asked first; otherwise the bundled drawing is
    // used. A theme icon keeps its own colours, and `color` has no effect on it.
    if (!theme.empty() && desktopThemeInUse() && QIcon::hasThemeIcon(name)) {
        return QIcon::fromTheme(name);
    }
    return bundledSymbolIcon(symbolName, color);
}

} // namespace nimbrel
