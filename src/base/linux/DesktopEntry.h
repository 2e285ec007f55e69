// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nimbrel {

// The parts of the Desktop Entry format that an autostart entry needs: reading the keys of the
// [Desktop Entry] group, and writing and reading values of type string and the Exec key.
struct DesktopEntry {
    DesktopEntry() = delete;

    // The keys of the [Desktop Entry] group (localised keys included, by their full name).
    static std::map<std::string, std::string> readGroup(std::string_view contents);

    // A value of type string: backslash, newline, tab and carriage return escaped. Leading spaces
    // are escaped too, since readers strip them.
    static std::string escapeString(std::string_view value);
    static std::string unescapeString(std::string_view value);

    // One argument of Exec, always quoted, with '%' doubled, then escaped as a string value.
    // Absent when the argument cannot be written safely: control characters (a newline would
    // start a key of its own) or text that is not UTF-8.
    static std::optional<std::string> quoteExecArgument(std::string_view argument);
    // The arguments of an Exec value, by the Desktop Entry specification's rules; absent when
    // malformed.
    static std::optional<std::vector<std::string>> parseExec(std::string_view value);
};

} // namespace nimbrel
