// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MenuBarAppearance.h"
#include "MenuBarContent.h"

#include <string>
#include <vector>

namespace nimbrel {

// One piece of the title with its font and colour: a marker (arrow or label, in its direction's
// colour) or text (spaces and speeds, in the speed font and the desktop's text colour).
struct TitleRun {
    enum class Kind { marker, text };
    Kind kind;
    std::string text;
    FontDescription font;
    RunColor color;
    friend bool operator==(const TitleRun&, const TitleRun&) = default;
};

struct MenuBarRenderer {
    MenuBarRenderer() = delete;

    static std::vector<TitleRun> render(const MenuBarContent& content);
    // The characters of the title without styling.
    static std::string renderPlainText(const MenuBarContent& content);
};

} // namespace nimbrel
