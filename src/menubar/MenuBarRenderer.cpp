// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "MenuBarRenderer.h"

#include "formatting/ByteFormatter.h"

namespace nimbrel {

namespace {

using Appearance = MenuBarAppearance;

// Turns menu-bar content into a title, either as styled runs or as bare characters. Both public
// methods pass a builder to layOut(), which makes the same marker() and text() calls on either, so
// the plain text equals the runs' texts joined in order. A Direction holds what one direction
// contributes; its views borrow from the content, the zero text or the appearance constants and
// must not outlive them.
struct Direction {
    std::string_view text;
    std::string_view symbol;
    std::string_view label;
    RgbColor color;
};

// Collects the styled runs that the panel paints.
class RunBuilder {
public:
    // Both layouts with two speeds come to seven runs, 3 + 1 + 3, and the others to fewer, so the
    // vector does not reallocate while a title is built.
    RunBuilder() { m_runs.reserve(maximumRuns); }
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
    // Moves the runs out, so a builder is good for one title.
    std::vector<TitleRun> take() { return std::move(m_runs); }

private:
    // The "without arrows" title, the longest.
    static constexpr std::size_t maximumRuns = 7;
    std::vector<TitleRun> m_runs;
};

// Only the characters: a bar's line and the title's accessible text need no styling, and the
// status line builds one every second.
class PlainTextBuilder {
public:
    // Takes a font and a colour only to match RunBuilder's signature, since layOut() makes the
    // same call on either builder.
    void marker(std::string_view text, const FontDescription&, RgbColor) { m_text += text; }
    void text(std::string_view text) { m_text += text; }
    std::string take() { return std::move(m_text); }

private:
    std::string m_text;
};

// The one place that decides what the title says, in which order and style.
template <typename Builder>
void layOut(const MenuBarContent& content, Builder& title)
{
    // Stands in for a missing speed, in the content's unit, and is filled only if one is missing.
    // It must be set before the views below are taken and left unchanged afterwards, as they may
    // point into it.
    std::string zero;
    if (!content.downloadSpeedText || !content.uploadSpeedText) {
        zero = ByteFormatter::shared(content.speedUnit).zeroString();
    }
    const auto textOr = [&zero](const std::optional<std::string>& text) -> std::string_view {
        return text ? std::string_view(*text) : std::string_view(zero);
    };
    const Direction download{textOr(content.downloadSpeedText), Appearance::downloadSymbol,
                             Appearance::downloadLabel, Appearance::downloadColor};
    const Direction upload{textOr(content.uploadSpeedText), Appearance::uploadSymbol,
                           Appearance::uploadLabel, Appearance::uploadColor};
    auto of = [&](NetworkDirection direction) -> const Direction& {
        return direction == NetworkDirection::download ? download : upload;
    };
    auto symbolAndSpeed = [&](const Direction& direction) {
        title.marker(direction.symbol, Appearance::arrowFont, direction.color);
        title.text(" ");
        title.text(direction.text);
    };

    // A value without a case adds nothing, so the title would stay empty.
    switch (content.displayMode) {
    case DisplayMode::bothDirections:
        switch (content.bothDirectionsStyle) {
        case BothDirectionsStyle::separateSpeeds:
            symbolAndSpeed(download);
            title.text(Appearance::separateSpeedsSpacer);
            symbolAndSpeed(upload);
            break;
        case BothDirectionsStyle::combinedArrows:
            // Both arrows but one speed: with upload dominant the runs are download arrow, space,
            // upload arrow, space, upload speed.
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
        // The two single modes differ only in which field of the content picks the direction. With
        // an arrow the title has three runs, without one just the speed.
        const Direction& shown = of(content.displayMode == DisplayMode::singleDirectionManual
                                        ? content.manualDirection
                                        : content.dominantDirection);
        if (content.singleDirectionArrowStyle == SingleDirectionArrowStyle::withArrow) {
            symbolAndSpeed(shown);
        } else {
            title.text(shown.text);
        }
        break;
    }
    }
}

} // namespace

std::vector<TitleRun> MenuBarRenderer::render(const MenuBarContent& content)
{
    RunBuilder title;
    layOut(content, title);
    return title.take();
}

std::string MenuBarRenderer::renderPlainText(const MenuBarContent& content)
{
    PlainTextBuilder title;
    layOut(content, title);
    return title.take();
}

} // namespace nimbrel
