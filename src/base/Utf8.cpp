// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Utf8.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace nimbrel {

// Checks and counts UTF-8 by the high bits of each byte, and filters text for display on a
// terminal. The filter runs the validity check first and replaces the high bytes of text that
// fails it. Its later scan depends on this: in what remains, a C2 byte can only lead a two-byte
// character.
bool isValidUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<std::uint8_t>(text[i]);
        std::size_t length = 0;
        std::uint32_t codePoint = 0;
        if (byte < 0x80) {
            ++i;
            continue;
        }
        if ((byte & 0xE0) == 0xC0) {
            length = 2;
            codePoint = byte & 0x1F;
        } else if ((byte & 0xF0) == 0xE0) {
            length = 3;
            codePoint = byte & 0x0F;
        } else if ((byte & 0xF8) == 0xF0) {
            length = 4;
            codePoint = byte & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text fails here, before the loop below would read
        // past it.
        if (i + length > text.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<std::uint8_t>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past Unicode are not UTF-8.
        static constexpr std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        // The table is indexed by length: C1 BF decodes to 0x7F, below the 0x80 that two bytes
        // must reach.
        if (codePoint < smallest[length] || codePoint > 0x10FFFF ||
            (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

std::size_t utf8Characters(std::string_view text)
{
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char byte) {
        // Continuation bytes are left out, so a character counts once, by its lead byte.
        return (static_cast<unsigned char>(byte) & 0xC0U) != 0x80U;
    }));
}

std::string printableOnTerminal(std::string_view original)
{
    // Bytes that are not UTF-8 might be read as C1 controls by a terminal of another encoding.
    std::string text(original);
    if (!isValidUtf8(text)) {
        for (char& byte : text) {
            if (static_cast<unsigned char>(byte) >= 0x80) {
                byte = '?';
            }
        }
    }
    std::string shown;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto byte = static_cast<unsigned char>(text[at]);
        const bool c1 = byte == 0xC2 && at + 1 < text.size() &&
                        static_cast<unsigned char>(text[at + 1]) >= 0x80 &&
                        static_cast<unsigned char>(text[at + 1]) <= 0x9F;
        if (byte < 0x20 || byte == 0x7F || c1) {
            shown += "\uFFFD";
            // The second byte of a C1 control goes with the first; left in, it would be a stray
            // continuation byte in the result.
            at += c1 ? 1 : 0;
        } else {
            shown += text[at];
        }
    }
    return shown;
}

} // namespace nimbrel
