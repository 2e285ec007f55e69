// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace nimbrel {

// Whether `text` is well-formed UTF-8: no stray or missing continuation bytes, no overlong forms,
// no surrogates, nothing past U+10FFFF. Files Nimbrel writes or reads as text must be.
bool isValidUtf8(std::string_view text);

// Characters, not bytes: a name may be any UTF-8.
std::size_t utf8Characters(std::string_view text);

// A name from outside (an interface's, a program's) as a terminal may be given it: control
// characters (escape sequences among them, which would drive the terminal) and C1 controls shown
// as U+FFFD, bytes that are not UTF-8 as "?".
std::string printableOnTerminal(std::string_view original);

} // namespace nimbrel
