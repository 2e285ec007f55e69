// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "SetAside.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <string>

namespace nimbrel {

namespace {

// Renames an unusable file to a name beside it that carries the UTC time to the second, trying
// numbered variants while that name is taken.
std::string utcTimestamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    std::array<char, 32> text{};
    std::strftime(text.data(), text.size(), "%Y%m%dT%H%M%SZ", &utc);
    return text.data();
}

} // namespace

std::optional<std::filesystem::path> setAsideAsInvalid(const std::filesystem::path& file,
                                                       int& error)
{
    const std::string base = file.string() + ".invalid-" + utcTimestamp();
    std::string aside = base;
    for (int attempt = 1;; ++attempt) {
        // RENAME_NOREPLACE has the kernel test and rename in one step, so a file created in
        // between is not overwritten.
        if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) {
            return aside;
        }
        if (errno != EEXIST || attempt >= 100) {
            error = errno;
            return std::nullopt;
        }
        // After the plain name come "-2", "-3" and so on up to "-100"; then EEXIST is reported.
        aside = base + "-" + std::to_string(attempt + 1);
    }
}

} // namespace nimbrel
