// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QString>

namespace nimbrel {

// Nimbrel's logo, compiled into the program: the status item's image and the windows' icon.
struct AppIcon {
    AppIcon() = delete;

    // The logo's Qt resource path; the resource is registered on first use.
    static QString resourcePath();
    // The logo decoded. Read as the PNG it is: left to guess the format from the file, Qt loads
    // every image plugin it has to ask each whether it reads it, and they stay loaded.
    static QImage image();
};

} // namespace nimbrel
