// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "DesktopEntry.h"

#include "base/TextLines.h"
#include "base/Utf8.h"

#include <cstdint>
#include <utility>

namespace nimbrel {

namespace {

std::string_view trim(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Characters that the Exec rules reserve; an argument holding one must be quoted.
bool mustEscapeInQuotes(char c)
{
    return c == '"' || c == '`' || c == '$' || c == '\\';
}

} // namespace

std::map<std::string, std::string> DesktopEntry::readGroup(std::string_view contents)
{
    std::map<std::string, std::string> keys;
    bool inGroup = false;
    for (const std::string_view raw : splitLines(contents)) {
        const std::string_view line = trim(raw);
        if (line.empty() || line.front() == '#') {
            continue;
        }
        if (line.front() == '[') {
            inGroup = line == "[Desktop Entry]";
            continue;
        }
        const auto equals = line.find('=');
        if (!inGroup || equals == std::string_view::npos) {
            continue;
        }
        const std::string key(trim(line.substr(0, equals)));
        // The first occurrence counts; the format forbids repeats.
        keys.emplace(key, std::string(trim(line.substr(equals + 1))));
    }
    return keys;
}

std::string DesktopEntry::escapeString(std::string_view value)
{
    std::string escaped;
    bool leading = true;
    for (const char c : value) {
        if (leading && c == ' ') {
            escaped += "\\s";
            continue;
        }
        leading = false;
        switch (c) {
        case '\\':
            escaped += "\\\\";
            break;
        case '\n':
            escaped += "\\n";
            break;
        case '\t':
            escaped += "\\t";
            break;
        case '\r':
            escaped += "\\r";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

std::string DesktopEntry::unescapeString(std::string_view value)
{
    std::string text;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            text += value[i];
            continue;
        }
        switch (value[++i]) {
        case 's':
            text += ' ';
            break;
        case 'n':
            text += '\n';
            break;
        case 't':
            text += '\t';
            break;
        case 'r':
            text += '\r';
            break;
        case '\\':
            text += '\\';
            break;
        default:
            // Not a string escape: it belongs to the Exec quoting, kept for that step.
            text += '\\';
            text += value[i];
        }
    }
    return text;
}

std::optional<std::string> DesktopEntry::quoteExecArgument(std::string_view argument)
{
    if (!nimbrel::isValidUtf8(argument)) {
        return std::nullopt;
    }
    std::string quoted = "\"";
    for (const char c : argument) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            return std::nullopt;
        }
        if (mustEscapeInQuotes(c)) {
            quoted += '\\';
        } else if (c == '%') {
            // A literal percent sign; alone it would start a field code.
            quoted += '%';
        }
        quoted += c;
    }
    quoted += '"';
    // The string escapes apply before the quoting rules, so each backslash is doubled again.
    return escapeString(quoted);
}

namespace {

// "%X" at `at`, a whole argument, X one of the Desktop Entry specification's field codes
// (the deprecated ones included).
bool isFieldCodeAt(const std::string& text, std::size_t at)
{
    constexpr std::string_view codes = "fFuUdDnNickvm";
    const std::size_t end = at + 2;
    return end <= text.size() && codes.find(text[at + 1]) != std::string_view::npos &&
           (end == text.size() || text[end] == ' ' || text[end] == '\t');
}

} // namespace

std::optional<std::vector<std::string>> DesktopEntry::parseExec(std::string_view value)
{
    const std::string unescaped = unescapeString(value);
    std::vector<std::string> arguments;
    std::string current;
    bool inArgument = false;
    bool quoted = false;
    for (std::size_t i = 0; i < unescaped.size(); ++i) {
        const char c = unescaped[i];
        if (quoted) {
            if (c == '"') {
                quoted = false;
            } else if (c == '\\') {
                if (i + 1 == unescaped.size() || !mustEscapeInQuotes(unescaped[i + 1])) {
                    return std::nullopt;
                }
                current += unescaped[++i];
            } else if (c == '%') {
                if (i + 1 == unescaped.size() || unescaped[i + 1] != '%') {
                    return std::nullopt; // field codes are not expected in our entries
                }
                current += unescaped[++i];
            } else {
                current += c;
            }
            continue;
        }
        if (c == ' ' || c == '\t') {
            if (inArgument) {
                arguments.push_back(std::exchange(current, {}));
                inArgument = false;
            }
            continue;
        }
        if (c == '%' && !inArgument && isFieldCodeAt(unescaped, i)) {
            // A field code stands alone as an argument (%U, %f, ...); the session fills it in,
            // with nothing at all when an entry is started at login.
            ++i;
            continue;
        }
        inArgument = true;
        if (c == '"') {
            quoted = true;
        } else if (c == '%') {
            if (i + 1 == unescaped.size() || unescaped[i + 1] != '%') {
                return std::nullopt;
            }
            current += unescaped[++i];
        } else {
            current += c;
        }
    }
    if (quoted) {
        return std::nullopt;
    }
    if (inArgument) {
        arguments.push_back(current);
    }
    return arguments;
}

} // namespace nimbrel
