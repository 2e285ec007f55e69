// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "MenuBarRenderer.h"

#include "formatting/ByteFormatter.h"

namespace nimbrel {

namespace {

using Appearance = MenuBarAppearance;

struct Direction {
    std::string text;
    std::string_view symbol;
    std::string_view label;
    RgbColor color;
};

class TitleBuilder {
public:
    void marker(std::string_view text, const FontDescription& font, RgbColor color)
    {
        m_runs.push_back({TitleRun::Kind::marker, std::string(text), font,
                          RunColor{RunColor::Kind::fixed, color}});
    }
    void text(std::string_view text)
    {
        m_runs.push_back({TitleRun::Kind::text, std::string(text), Appearance::speedFont,
                          Appearance::textColor});
    }
    void symbolAndSpeed(const Direction& direction)
    {
        marker(direction.symbol, Appearance::arrowFont, direction.color);
        text(" ");
        text(direction.text);
    }
    std::vector<TitleRun> take() { return std::move(m_runs); }

private:
    std::vector<TitleRun> m_runs;
};

} // namespace

std::vector<TitleRun> MenuBarRenderer::render(const MenuBarContent& content)
{
    const std::string zero = ByteFormatter::shared(content.speedUnit).zeroString();
    const Direction download{content.downloadSpeedText.value_or(zero), Appearance::downloadSymbol,
                             Appearance::downloadLabel, Appearance::downloadColor};
    const Direction upload{content.uploadSpeedText.value_or(zero), Appearance::uploadSymbol,
                           Appearance::uploadLabel, Appearance::uploadColor};
    auto of = [&](NetworkDirection direction) -> const Direction& {
        return direction == NetworkDirection::download ? download : upload;
    };

    TitleBuilder title;
    switch (content.displayMode) {
    case DisplayMode::bothDirections:
        switch (content.bothDirectionsStyle) {
        case BothDirectionsStyle::separateSpeeds:
            title.symbolAndSpeed(download);
            title.text(Appearance::separateSpeedsSpacer);
            title.symbolAndSpeed(upload);
            break;
        case BothDirectionsStyle::combinedArrows:
            title.marker(download.symbol, Appearance::arrowFont, download.color);
            title.text(" ");
            title.marker(upload.symbol, Appearance::arrowFont, upload.color);
            title.text(" ");
            title.text(of(content.dominantDirection).text);
            break;
        case BothDirectionsStyle::withoutArrows:
            title.marker(download.label, Appearance::labelFont, download.color);
            title.text(" ");
            title.text(download.text);
            title.text(Appearance::separateSpeedsSpacer);
            title.marker(upload.label, Appearance::labelFont, upload.color);
            title.text(" ");
            title.text(upload.text);
            break;
        }
        break;
    case DisplayMode::singleDirectionManual:
    case DisplayMode::singleDirectionAutomatic: {
        const Direction& shown = of(content.displayMode == DisplayMode::singleDirectionManual
                                        ? content.manualDirection
                                        : content.dominantDirection);
        if (content.singleDirectionArrowStyle == SingleDirectionArrowStyle::withArrow) {
            title.symbolAndSpeed(shown);
        } else {
            title.text(shown.text);
        }
        break;
    }
    }
    return title.take();
}

std::string MenuBarRenderer::renderPlainText(const MenuBarContent& content)
{
    std::string plain;
    for (const auto& run : render(content)) {
        plain += run.text;
    }
    return plain;
}

} // namespace nimbrel
