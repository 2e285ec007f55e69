// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunningProgram.h"

namespace nimbrel {

// Finds the running executable through Linux's /proc/self/exe link, and works out an
// installation's share folder from the path text alone.
std::filesystem::path RunningProgram::file()
{
    // With an error code passed, a failed read yields an empty path instead of an exception.
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error);
}

std::filesystem::path RunningProgram::shareFolderBeside(const std::filesystem::path& programFolder)
{
    // No disk access: /usr/bin gives /usr/share whether or not either exists.
    return programFolder.parent_path() / "share";
}

} // namespace nimbrel
