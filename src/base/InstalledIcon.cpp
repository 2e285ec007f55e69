// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "InstalledIcon.h"

#include "RunningProgram.h"
#include "XdgBaseDirectories.h"

#include <algorithm>

namespace nimbrel {

namespace {

// Decides which icon name to hand the desktop, and whether a folder must go with it, by testing
// for the SVG file on disk. The share folder beside the program is tried first, then the data
// folders in order, and the generic name is the answer when neither has the file. The per-process
// lookup feeds its own paths into the same search and keeps both results.
bool holdsIcon(const std::filesystem::path& share, InstalledIcon::Kind kind)
{
    const auto file = kind == InstalledIcon::Kind::application
                          ? std::filesystem::path("icons/hicolor/scalable/apps") /
                                (std::string(InstalledIcon::applicationName) + ".svg")
                          : std::filesystem::path("icons/hicolor/symbolic/apps") /
                                (std::string(InstalledIcon::symbolicName) + ".svg");
    // With an error code, a missing or unreadable folder counts as having no icon instead of
    // throwing.
    std::error_code error;
    return std::filesystem::is_regular_file(share / file, error);
}

} // namespace

InstalledIcon InstalledIcon::find(Kind kind, const std::filesystem::path& executable,
                                  const std::vector<std::filesystem::path>& dataDirectories)
{
    const std::string name = kind == Kind::application ? applicationName : symbolicName;
    if (!executable.empty()) {
        const auto share = RunningProgram::shareFolderBeside(executable.parent_path());
        if (holdsIcon(share, kind)) {
            // "/usr/share/" in XDG_DATA_DIRS is the same folder as "/usr/share".
            const auto same = [&](const std::filesystem::path& directory) {
                // Appending an empty part gives both paths a trailing slash before they are
                // compared. The comparison is by text alone, so a symbolic link to the same folder
                // counts as different.
                return (directory / "").lexically_normal() == (share / "").lexically_normal();
            };
            const bool searched = std::any_of(dataDirectories.begin(), dataDirectories.end(), same);
            return {name, searched ? std::nullopt : std::optional(share / "icons")};
        }
    }
    // A program run from a build folder shows what the build has, whatever copy of Nimbrel is
    // installed: installed programs live in a bin folder.
    if (!executable.empty() && executable.parent_path().filename() != "bin") {
        // A program in /home/me/build stops here, while one in /opt/x/bin goes on to the data
        // folders, as does an empty path.
        return {genericName, std::nullopt};
    }
    for (const auto& directory : dataDirectories) {
        if (holdsIcon(directory, kind)) {
            return {name, std::nullopt};
        }
    }
    return {genericName, std::nullopt};
}

const InstalledIcon& InstalledIcon::current(Kind kind)
{
    static const auto dataDirectories = [] {
        auto directories = XdgBaseDirectories::dataDirs();
        directories.insert(directories.begin(), XdgBaseDirectories::dataHome());
        return directories;
    }();
    static const auto executable = RunningProgram::file();
    // The first call looks up both kinds, whichever was asked for; later changes to the
    // environment or the disk go unnoticed.
    static const InstalledIcon application = find(Kind::application, executable, dataDirectories);
    static const InstalledIcon symbolic = find(Kind::symbolic, executable, dataDirectories);
    return kind == Kind::application ? application : symbolic;
}

} // namespace nimbrel
