// SPDX-FileCopyrightText: 2027 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MenuBarRenderer.h"

#include <string>
#include <string_view>
#include <vector>

namespace nimbrel {

// The title as a panel widget of the desktop's own draws it: its text, and its runs each with
// the role of its colour, which the widget maps to its own palette (the direction colours, the
// panel's text colour).
struct PanelTitle {
    enum class ColorRole { download, upload, text };
    struct Run {
        std::string text;
        ColorRole role;
        friend bool operator==(const Run&, const Run&) = default;
    };

    std::string text;
    std::vector<Run> runs;
    // The widest text of the title's present form (its mode, style and unit, with the widest
    // digits): a widget that keeps that width keeps the title in its place as the digits change.
    std::string guide;

    static PanelTitle of(const std::vector<TitleRun>& runs, std::string guide = {});
    static std::string_view roleName(ColorRole role);

    friend bool operator==(const PanelTitle&, const PanelTitle&) = default;
};

} // namespace nimbrel
