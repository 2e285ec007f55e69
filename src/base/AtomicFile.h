// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace nimbrel {

// Replaces a file so that a reader, or the file system after a crash or power loss, sees either
// the old contents or the new ones, never a mixture: the contents go to a temporary file in the
// same folder, are flushed to disk, renamed over the old file, and the folder is synced.
struct AtomicFile {
    AtomicFile() = delete;

    // Prefix of the temporary files, so stale ones left by a killed process can be recognised.
    static std::string temporaryPrefix(const std::filesystem::path& file);

    // Missing parent folders are created with `folderPermissions`. Returns a readable reason on
    // failure, in which case the old file is untouched.
    static std::optional<std::string> write(const std::filesystem::path& file,
                                            std::string_view contents, mode_t filePermissions,
                                            mode_t folderPermissions);

    // Removes temporary files of `file` older than `minimumAge`, which only a process that died
    // while writing can leave behind.
    static void removeStaleTemporaries(const std::filesystem::path& file,
                                       std::chrono::seconds minimumAge);
};

} // namespace nimbrel
