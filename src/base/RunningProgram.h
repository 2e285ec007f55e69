// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>

namespace nimbrel {

// Where the running program lies, and the installation it belongs to.
struct RunningProgram {
    RunningProgram() = delete;

    // This process's program file; empty when the system does not say.
    static std::filesystem::path file();
    // The data folder of the installation whose programs lie in `programFolder`: <prefix>/share
    // beside <prefix>/bin.
    static std::filesystem::path shareFolderBeside(const std::filesystem::path& programFolder);
};

} // namespace nimbrel
