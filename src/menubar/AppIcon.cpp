// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppIcon.h"

#include <QImageReader>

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

QImage AppIcon::image()
{
    QImageReader reader(resourcePath(), "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

} // namespace nimbrel
