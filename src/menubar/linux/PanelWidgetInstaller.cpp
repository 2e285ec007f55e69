// SPDX-FileCopyrightText: 2027 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "PanelWidgetInstaller.h"

#include "base/RunningProgram.h"
#include "base/XdgBaseDirectories.h"

#include <cstdlib>
#include <system_error>
#include <utility>

#include <QProcess>
#include <QRegularExpression>

namespace nimbrel {

namespace {

// Works out which widget suits the desktop, where a build keeps it and where the desktop looks for
// it, and copies it there. forThisSession gathers the session's facts once, and the other methods
// work from the stored values. widgetFolder gives the relative path that both the search in
// installedCopy and the target of install are built on. A folder counts as a widget only when it
// holds metadata.json.
constexpr std::string_view extensionUuid = "nimbrel@quorvane.com";
constexpr std::string_view plasmaWidgetId = "com.quorvane.nimbrel";

// The major version of the GNOME Shell installed; 0 when none answers.
int gnomeShellMajor()
{
    QProcess shell;
    shell.start(QStringLiteral("gnome-shell"), {QStringLiteral("--version")});
    // Also false when the program could not be started, so a missing GNOME Shell gives 0 as well.
    // The wait blocks the caller for up to five seconds.
    if (!shell.waitForFinished(5000)) {
        shell.kill();
        shell.waitForFinished();
        return 0;
    }
    // The first run of digits is the major version: "GNOME Shell 45.2" gives 45.
    const auto match = QRegularExpression(QStringLiteral("(\\d+)"))
                           .match(QString::fromLocal8Bit(shell.readAllStandardOutput()));
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

} // namespace

PanelWidgetInstaller::Desktop PanelWidgetInstaller::desktopOf(std::string_view currentDesktop)
{
    // Takes one name at a time, and the first known one wins, matched by exact case.
    // "ubuntu:GNOME" splits at 6: "ubuntu" matches nothing, "GNOME" is left and matches on the
    // next turn.
    while (!currentDesktop.empty()) {
        const auto end = currentDesktop.find(':');
        const std::string_view name = currentDesktop.substr(0, end);
        if (name == "GNOME") {
            return Desktop::gnome;
        }
        if (name == "KDE") {
            return Desktop::plasma;
        }
        // The last name has no colon after it. Without this case npos + 1 would wrap to 0 and
        // substr would return the same name for ever.
        currentDesktop =
            end == std::string_view::npos ? std::string_view() : currentDesktop.substr(end + 1);
    }
    return Desktop::other;
}

std::filesystem::path PanelWidgetInstaller::widgetFolder(Desktop desktop)
{
    switch (desktop) {
    case Desktop::gnome:
        return std::filesystem::path("gnome-shell/extensions") / extensionUuid;
    case Desktop::plasma:
        return std::filesystem::path("plasma/plasmoids") / plasmaWidgetId;
    case Desktop::other:
        break;
    }
    // Empty for a desktop without a widget; joined to a data folder it would name that folder
    // itself, so callers rule that desktop out first.
    return {};
}

PanelWidgetInstaller::PanelWidgetInstaller(Desktop desktop, std::filesystem::path built,
                                           std::filesystem::path dataHome,
                                           std::vector<std::filesystem::path> dataDirs)
    : m_desktop(desktop), m_built(std::move(built)), m_dataHome(std::move(dataHome)),
      m_dataDirs(std::move(dataDirs))
{}

PanelWidgetInstaller PanelWidgetInstaller::forThisSession()
{
    const char* current = std::getenv("XDG_CURRENT_DESKTOP");
    const Desktop desktop = desktopOf(current ? current : "");
    // A build folder's program is <build>/src/app/nimbrel; an installed one lies in a bin folder
    // and has its widget installed with it.
    std::filesystem::path built;
    const auto program = RunningProgram::file();
    if (!program.empty() && program.parent_path().filename() != "bin") {
        // Three steps up: /b/src/app/nimbrel gives /b.
        const auto build = program.parent_path().parent_path().parent_path();
        if (desktop == Desktop::gnome) {
            const int major = gnomeShellMajor();
            // 44 takes "legacy" and 45 takes "modules"; an unknown version, 0, is taken as a
            // recent one.
            built = build / "gnome-shell" / (major > 0 && major < 45 ? "legacy" : "modules") /
                    extensionUuid;
        } else if (desktop == Desktop::plasma) {
            built = build / "plasma" / plasmaWidgetId;
        }
    }
    return {desktop, built, XdgBaseDirectories::dataHome(), XdgBaseDirectories::dataDirs()};
}

bool PanelWidgetInstaller::canInstall() const
{
    // With an error code the check does not throw; a folder that cannot be read counts as having
    // no widget.
    std::error_code error;
    return m_desktop != Desktop::other && !m_built.empty() &&
           std::filesystem::is_regular_file(m_built / "metadata.json", error);
}

std::optional<std::filesystem::path> PanelWidgetInstaller::installedCopy() const
{
    if (m_desktop == Desktop::other) {
        return std::nullopt;
    }
    // The user's folder goes first, so a copy there is found before one of the system's.
    std::vector<std::filesystem::path> folders{m_dataHome};
    folders.insert(folders.end(), m_dataDirs.begin(), m_dataDirs.end());
    for (const auto& folder : folders) {
        std::error_code error;
        if (const auto copy = folder / widgetFolder(m_desktop);
            std::filesystem::is_regular_file(copy / "metadata.json", error)) {
            return copy;
        }
    }
    return std::nullopt;
}

std::optional<std::string> PanelWidgetInstaller::install() const
{
    if (!canInstall()) {
        return "this build has no widget for this desktop";
    }
    const auto target = userCopy();
    // Copied beside the target and renamed into place: the desktop never finds half a widget,
    // and a failed copy leaves the earlier one as it was.
    const auto incoming = target.parent_path() / ("." + target.filename().string() + ".new");
    // Both side names share the target's parent, which keeps the renames within one folder.
    const auto outgoing = target.parent_path() / ("." + target.filename().string() + ".old");
    std::error_code error;
    std::filesystem::create_directories(target.parent_path(), error);
    // Leftovers of an install that was cut short; the renames below need both names free. Errors
    // up to here are dropped, since a folder that cannot be used makes the copy fail.
    std::filesystem::remove_all(incoming, error);
    std::filesystem::remove_all(outgoing, error);
    error.clear();
    std::filesystem::copy(m_built, incoming, std::filesystem::copy_options::recursive, error);
    if (error) {
        std::filesystem::remove_all(incoming, error);
        return "could not copy the widget to " + incoming.string() + ": " + error.message();
    }
    const bool hadOne = std::filesystem::exists(target, error);
    if (hadOne) {
        std::filesystem::rename(target, outgoing, error);
        if (error) {
            std::filesystem::remove_all(incoming, error);
            return "could not replace " + target.string() + ": " + error.message();
        }
    }
    std::filesystem::rename(incoming, target, error);
    if (error) {
        // Kept now, because renaming the earlier copy back overwrites error.
        const std::string problem = error.message();
        if (hadOne) {
            std::filesystem::rename(outgoing, target, error);
        }
        return "could not put the widget at " + target.string() + ": " + problem;
    }
    // The new widget is already in place, so failing to delete the old one does not fail the
    // install.
    std::filesystem::remove_all(outgoing, error);
    return std::nullopt;
}

} // namespace nimbrel
