// SPDX-FileCopyrightText: 2027 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nimbrel {

// Nimbrel's own widget for the desktop's panel (its GNOME Shell extension, its Plasma widget),
// put among the user's own widgets ($XDG_DATA_HOME) from a build folder when the user asks: a
// build is not installed, and desktops find widgets only in their data folders.
class PanelWidgetInstaller {
public:
    enum class Desktop { gnome, plasma, other };

    // From $XDG_CURRENT_DESKTOP, a list such as "ubuntu:GNOME" or "KDE".
    static Desktop desktopOf(std::string_view currentDesktop);
    // The widget's folder, as the desktop looks for it under a data folder.
    static std::filesystem::path widgetFolder(Desktop desktop);

    // `built` is the build's copy of the widget for this desktop (for GNOME Shell, the variant
    // for its version); `dataHome` and `dataDirs` are the user's and the system's data folders.
    PanelWidgetInstaller(Desktop desktop, std::filesystem::path built,
                         std::filesystem::path dataHome,
                         std::vector<std::filesystem::path> dataDirs);
    // For this session: its desktop, this program's build folder (none for an installed
    // program), the XDG folders, and the version of the GNOME Shell installed.
    static PanelWidgetInstaller forThisSession();

    Desktop desktop() const { return m_desktop; }
    // Whether there is a widget for this desktop in a build folder to install.
    bool canInstall() const;
    // The first data folder whose copy the desktop finds: the user's, then the system's.
    std::optional<std::filesystem::path> installedCopy() const;
    std::filesystem::path userCopy() const { return m_dataHome / widgetFolder(m_desktop); }

    // Copies the build's widget to the user's folder, replacing an earlier copy whole; what went
    // wrong, or nothing.
    std::optional<std::string> install() const;

private:
    Desktop m_desktop;
    std::filesystem::path m_built;
    std::filesystem::path m_dataHome;
    std::vector<std::filesystem::path> m_dataDirs;
};

} // namespace nimbrel
