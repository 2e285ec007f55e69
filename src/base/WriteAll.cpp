// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "WriteAll.h"

#include <cerrno>
#include <unistd.h>

namespace nimbrel {

// Repeats write(2) until nothing is left, dropping what each call accepted from the front of the
// view; empty contents succeed without a system call.
bool writeAll(int descriptor, std::string_view contents)
{
    while (!contents.empty()) {
        const ssize_t written = ::write(descriptor, contents.data(), contents.size());
        if (written < 0) {
            // A signal arrived before any byte was written, so the same range is tried again.
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        // After 3 of 10 bytes, the next call starts at the fourth.
        contents.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace nimbrel
