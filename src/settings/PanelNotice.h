// SPDX-FileCopyrightText: 2027 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace nimbrel {

// What the settings window says at its top while no panel shows the speed: that nothing does,
// the steps that would show it, and the label of the button that takes them for the user, if
// one can.
struct PanelNotice {
    std::string title;
    std::string steps;
    // Empty where the user has to take the steps.
    std::string actionLabel;

    friend bool operator==(const PanelNotice&, const PanelNotice&) = default;
};

} // namespace nimbrel
