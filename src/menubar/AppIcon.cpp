// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppIcon.h"

// Resources compiled into a static library must be registered by name, outside any namespace.
static void registerLogoResource()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(nimbrel);
        return true;
    }();
    (void)registered;
}

namespace nimbrel {

QString AppIcon::resourcePath()
{
    registerLogoResource();
    return QStringLiteral(":/nimbrel/AppLogo.png");
}

} // namespace nimbrel
