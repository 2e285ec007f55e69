// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>
#include <vector>

namespace nimbrel {

// The lines of `text`, without their line feeds. A text that ends in a line feed has an empty
// last line after it; an empty text is one empty line.
std::vector<std::string_view> splitLines(std::string_view text);

} // namespace nimbrel
