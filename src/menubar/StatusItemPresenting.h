// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "IconGraph.h"
#include "MenuBarMenuBuilder.h"
#include "MenuBarRenderer.h"
#include "preferences/PanelPresentation.h"

#include <string>
#include <vector>

namespace nimbrel {

// One item in the desktop's status area: a title, a tooltip and a menu. Created when the
// menu-bar manager starts and destroyed when it stops, which removes it from the panel.
class StatusItemPresenting {
public:
    virtual ~StatusItemPresenting() = default;

    virtual void setMenu(MenuModel menu) = 0;
    // `runs` for painted titles, `plainText` for text labels and accessibility.
    virtual void setTitle(const std::vector<TitleRun>& runs, const std::string& plainText) = 0;
    virtual void setToolTip(const std::string& toolTip) = 0;
    // The widest the plain title may grow to in the current display mode and unit, for hosts
    // that keep a text label's width; set before the title it applies to.
    virtual void setTitleGuide(const std::string& /*widestPlainText*/) {}
    // Whether the speed shows as text, painted into the icon or not at all; set before the
    // first title, and again when the user changes it.
    virtual void setPresentation(PanelPresentation /*presentation*/) {}
    // The last seconds to draw faintly behind a painted speed, or none; set before the title it
    // goes with, which the manager sends again when only the graph changed.
    virtual void setIconGraph(const IconGraph& /*graph*/) {}
    // Whether a panel shows the item, as far as the item can tell; one that cannot tell says so.
    virtual bool isOnAPanel() const { return true; }
};

} // namespace nimbrel
