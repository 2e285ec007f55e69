// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <optional>

namespace nimbrel {

// Moves a file that cannot be used out of the way, to `<file>.invalid-<UTC time>` beside it, so
// that the user still has it and a new one can start. Never replaces an earlier copy set aside in
// the same second. The new path, or nothing with `error` set to the errno of the last attempt.
std::optional<std::filesystem::path> setAsideAsInvalid(const std::filesystem::path& file,
                                                       int& error);

} // namespace nimbrel
