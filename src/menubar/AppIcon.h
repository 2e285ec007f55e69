// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace nimbrel {

// Nimbrel's logo, compiled into the program: the status item's image and the windows' icon.
struct AppIcon {
    AppIcon() = delete;

    // The logo's Qt resource path; the resource is registered on first use.
    static QString resourcePath();
};

} // namespace nimbrel
