// SPDX-FileCopyrightText: 2027 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PanelWidgetInstaller.h"

#include <string>

namespace nimbrel {

// Turns Nimbrel's own panel widget on, once the user has agreed, as the desktop's own settings
// would: GNOME Shell's extension through org.gnome.Shell.Extensions (or, for one the running
// shell has not loaded yet, in its list of extensions to turn on at its next start), Plasma's
// widget added to the first panel through plasmashell's scripting.
struct PanelWidgetSwitch {
    struct Outcome {
        // Shown now; otherwise at the desktop's next start, or not at all.
        bool shown = false;
        // What the user is told: what happened, and what is left to do.
        std::string message;
    };

    static Outcome turnOn(PanelWidgetInstaller::Desktop desktop);
};

} // namespace nimbrel
