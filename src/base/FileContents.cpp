// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileContents.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace nimbrel {

FileContents FileContents::read(const std::filesystem::path& file)
{
    FileContents contents;
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        contents.error = errno;
        contents.openFailed = true;
        return contents;
    }
    // Files under /proc and /sys report a size of 0, so no size is asked: reading goes on until
    // the end.
    std::array<char, 8192> chunk;
    for (;;) {
        const ssize_t count = ::read(descriptor, chunk.data(), chunk.size());
        if (count > 0) {
            contents.bytes.append(chunk.data(), static_cast<std::size_t>(count));
        } else if (count == 0) {
            break;
        } else if (errno != EINTR) {
            contents.error = errno;
            contents.bytes.clear();
            break;
        }
    }
    ::close(descriptor);
    return contents;
}

} // namespace nimbrel
