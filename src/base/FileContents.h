// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string>

namespace nimbrel {

// A whole file, read with plain system calls. The C++ file streams would read it as well, but
// their first use sets up the C++ locale, which brings half a megabyte of library code into a
// process that all day needs none of it.
struct FileContents {
    std::string bytes;
    // 0, or the errno of the step that failed; `bytes` is then empty.
    int error = 0;
    // Whether the opening failed (a missing file, say) rather than the reading.
    bool openFailed = false;

    static FileContents read(const std::filesystem::path& file);

    bool ok() const { return error == 0; }
};

} // namespace nimbrel
