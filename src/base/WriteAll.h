// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

namespace nimbrel {

// Writes all of `contents` to `descriptor`: again after an interrupted or partial write. On
// failure returns false with errno set.
bool writeAll(int descriptor, std::string_view contents);

} // namespace nimbrel
