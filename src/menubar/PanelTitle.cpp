// SPDX-FileCopyrightText: 2027 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "PanelTitle.h"

#include <utility>

namespace nimbrel {

// Reduces styled runs to text and colour roles, dropping fonts. Joined in order, the resulting
// runs spell exactly the title's text, since both grow by the same pieces.
PanelTitle PanelTitle::of(const std::vector<TitleRun>& runs, std::string guide)
{
    PanelTitle title;
    title.guide = std::move(guide);
    title.runs.reserve(runs.size());
    for (const TitleRun& run : runs) {
        ColorRole role = ColorRole::text;
        // The kind is tested first because a headerText run's rgb is only a filler. Other fixed
        // colours fall back to the text role.
        if (run.color.kind == RunColor::Kind::fixed &&
            run.color.rgb == MenuBarAppearance::downloadColor) {
            role = ColorRole::download;
        } else if (run.color.kind == RunColor::Kind::fixed &&
                   run.color.rgb == MenuBarAppearance::uploadColor) {
            role = ColorRole::upload;
        }
        title.text += run.text;
        // Neighbours of one colour are one run to a widget that only colours them.
        if (!title.runs.empty() && title.runs.back().role == role) {
            // Roles download, text, text, upload thus become three runs.
            title.runs.back().text += run.text;
        } else {
            title.runs.push_back({run.text, role});
        }
    }
    return title;
}

std::string_view PanelTitle::roleName(ColorRole role)
{
    switch (role) {
    case ColorRole::download:
        return "download";
    case ColorRole::upload:
        return "upload";
    case ColorRole::text:
        break;
    }
    // Reached for the text role, and for a value outside the enum.
    return "text";
}

} // namespace nimbrel
