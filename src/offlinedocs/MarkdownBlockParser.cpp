// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownBlock.h"
#include "base/TextLines.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <random>

namespace nimbrel {

namespace {

// Turns a document's text into a flat list of blocks. parseMarkdownBlocks() trims a line, picks
// the block kind from the marker at its start and takes as many lines as that kind needs before it
// looks at the next one. Trimming and marker tests both rest on decodeAt(), so they work on code
// points rather than bytes. Inline markup stays in the text as it was written.
constexpr std::string_view fence = "```";

// The length is at least 1 even for a malformed byte, so a loop that advances by it always moves
// on.
struct Decoded {
    char32_t codePoint;
    std::size_t length;
};

// One UTF-8 sequence at `at`; a malformed byte reads as itself, one byte long, so that text
// that is not UTF-8 still parses.
Decoded decodeAt(std::string_view text, std::size_t at)
{
    // The position must lie below text.size(), as this byte is read without a check. The unsigned
    // type keeps bytes from 0x80 up from turning negative in the comparisons.
    const auto byte = static_cast<std::uint8_t>(text[at]);
    std::size_t length = byte < 0x80             ? 1
                         : (byte & 0xE0) == 0xC0 ? 2
                         : (byte & 0xF0) == 0xE0 ? 3
                         : (byte & 0xF8) == 0xF0 ? 4
                                                 : 0;
    // ASCII, a stray continuation byte, an impossible lead byte and a sequence cut off by the end
    // of the text all leave here.
    if (length <= 1 || at + length > text.size()) {
        return {byte, 1};
    }
    // The mask keeps the lead byte's payload bits. For E3 80 80 the length is 3 and the mask 0x0F,
    // which leaves 3; two rounds of six bits then give 0x3000, the ideographic space.
    char32_t codePoint = byte & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<std::uint8_t>(text[at + k]);
        if ((next & 0xC0) != 0x80) {
            return {byte, 1};
        }
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    return {codePoint, length};
}

bool isHorizontalWhitespace(char32_t c)
{
    return c == U'\t' || c == U' ' || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

// Code points that join the character before them into one user-perceived character: combining
// marks, the zero-width joiner and variation selectors.
bool extendsCharacter(char32_t c)
{
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) ||
           (c >= 0x1DC0 && c <= 0x1DFF) || (c >= 0x20D0 && c <= 0x20FF) ||
           (c >= 0xFE20 && c <= 0xFE2F) || (c >= 0xFE00 && c <= 0xFE0F) || c == 0x200D ||
           (c >= 0xE0100 && c <= 0xE01EF);
}

// Compares whole characters: "# " followed by a combining mark does not start with "# ", since
// the space and the mark are one character.
bool startsWith(std::string_view text, std::string_view marker)
{
    if (!text.starts_with(marker)) {
        return false;
    }
    // The size test must come first, since decodeAt() needs a byte to read after the marker.
    return text.size() == marker.size() ||
           !extendsCharacter(decodeAt(text, marker.size()).codePoint);
}

std::string newIdentifier()
{
    // Seeded once per thread, so threads share no engine state and need no lock.
    thread_local std::mt19937_64 engine{std::random_device{}()};
    std::array<std::uint8_t, 16> bytes{};
    for (std::size_t i = 0; i < bytes.size(); i += 8) {
        const std::uint64_t value = engine();
        for (std::size_t k = 0; k < 8; ++k) {
            bytes[i + k] = static_cast<std::uint8_t>(value >> (8 * k));
        }
    }
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    // 32 hex digits, 4 hyphens and the terminating null make 37.
    char text[37];
    std::snprintf(text, sizeof text,
                  "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", bytes[0],
                  bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8],
                  bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return text;
}

// Decides where the paragraph being gathered stops. A line such as #tag ends it, though it is no
// heading and so starts a paragraph of its own; a line that begins with "> " or reads *** is not
// listed here and joins the paragraph.
bool endsParagraph(std::string_view trimmed)
{
    return trimmed.empty() || startsWith(trimmed, "#") || startsWith(trimmed, fence) ||
           startsWith(trimmed, "|") || trimmed == "---";
}

} // namespace

std::string_view trimHorizontalWhitespace(std::string_view line)
{
    std::size_t start = 0;
    while (start < line.size()) {
        const Decoded decoded = decodeAt(line, start);
        if (!isHorizontalWhitespace(decoded.codePoint)) {
            break;
        }
        start += decoded.length;
    }
    std::size_t end = line.size();
    while (end > start) {
        // Back to the first byte of the last sequence.
        std::size_t first = end - 1;
        // Goes back over at most three continuation bytes, as many as the longest UTF-8 sequence
        // has.
        while (first > start && (static_cast<std::uint8_t>(line[first]) & 0xC0) == 0x80 &&
               end - first < 4) {
            --first;
        }
        const Decoded decoded = decodeAt(line, first);
        // The sequence must end exactly at the current end. For x followed by a lone A0 byte, the
        // step back lands on x, whose length of 1 falls one byte short, so trimming stops and the
        // byte stays.
        if (first + decoded.length != end || !isHorizontalWhitespace(decoded.codePoint)) {
            break;
        }
        end = first;
    }
    return line.substr(start, end - start);
}

std::vector<MarkdownBlock> parseMarkdownBlocks(std::string_view text)
{
    using Case = BlockType::Case;
    const auto lines = splitLines(text);
    std::vector<MarkdownBlock> blocks;
    const auto emit = [&](BlockType type) {
        blocks.push_back({newIdentifier(), std::move(type)});
    };
    const auto textBlock = [&](Case kind, std::string_view content) {
        emit(BlockType::withText(kind, std::string(content)));
    };

    std::size_t i = 0;
    // Each branch moves i on by at least one line, which is what ends the loop.
    while (i < lines.size()) {
        // The trimmed line picks the kind and supplies heading, quote and table text; code and
        // paragraphs take the untrimmed lines.
        const std::string_view t = trimHorizontalWhitespace(lines[i]);
        if (t.empty()) {
            ++i;
        } else if (t == "---" || t == "***") {
            emit(BlockType::divider());
            ++i;
        } else if (startsWith(t, "#### ")) {
            // The marker includes its space, so the four heading tests exclude one another. A line
            // with five hashes matches none of them and becomes a paragraph.
            textBlock(Case::h4, t.substr(5));
            ++i;
        } else if (startsWith(t, "### ")) {
            textBlock(Case::h3, t.substr(4));
            ++i;
        } else if (startsWith(t, "## ")) {
            textBlock(Case::h2, t.substr(3));
            ++i;
        } else if (startsWith(t, "# ")) {
            textBlock(Case::h1, t.substr(2));
            ++i;
        } else if (startsWith(t, "> ")) {
            textBlock(Case::quote, t.substr(2));
            ++i;
        } else if (startsWith(t, fence)) {
            // Whatever follows the opening fence on its line, such as a language name, is not
            // kept.
            std::string code;
            std::size_t next = i + 1;
            for (; next < lines.size(); ++next) {
                if (startsWith(trimHorizontalWhitespace(lines[next]), fence)) {
                    break;
                }
                // The newline goes between lines, not after them. Testing the line index rather
                // than whether code is empty keeps a blank first line: an empty line and then a
                // give "\na".
                if (next > i + 1) {
                    code += '\n';
                }
                code += lines[next];
            }
            emit(BlockType::withText(Case::codeBlock, std::move(code)));
            // Past the closing fence, or at the end when there is none.
            i = next < lines.size() ? next + 1 : next;
        } else if (startsWith(t, "|")) {
            std::vector<std::string> rows;
            for (; i < lines.size(); ++i) {
                const std::string_view row = trimHorizontalWhitespace(lines[i]);
                if (!startsWith(row, "|")) {
                    break;
                }
                // Rows with three hyphens together, such as |---|---|, are left out. A table made
                // only of such rows still gives a block, with no rows.
                if (row.find("---") == std::string_view::npos) {
                    rows.emplace_back(row);
                }
            }
            emit(BlockType::table(std::move(rows)));
        } else {
            // The first line is taken without asking endsParagraph(), which would refuse one like
            // #tag and leave i where it was.
            std::string paragraph(lines[i]);
            for (++i; i < lines.size() && !endsParagraph(trimHorizontalWhitespace(lines[i])); ++i) {
                paragraph += ' ';
                paragraph += lines[i];
            }
            emit(BlockType::withText(Case::paragraph, std::move(paragraph)));
        }
    }
    return blocks;
}

} // namespace nimbrel
