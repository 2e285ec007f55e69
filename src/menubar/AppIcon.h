#pragma once

#include <QString>

namespace nimbrel {

// Nimbrel's logo, compiled into the program: the status item's image and the windows' icon.
struct AppIcon {
    AppIcon() = delete;

    // The logo's Qt resource path; the resource is registered on first use.
    static QString resourcePath();
    // The name Nimbrel's icon has in an icon theme, when it is installed there.
    static constexpr const char* themeName = "nimbrel";
};

} // namespace nimbrel
