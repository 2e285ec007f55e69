// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace nimbrel {

// The kind of a parsed block and its content: text for headings, paragraphs, code blocks and
// quotes; whole rows (pipes included) for tables; nothing for dividers.
struct BlockType {
    enum class Case { h1, h2, h3, h4, paragraph, codeBlock, table, quote, divider };

    Case kind = Case::paragraph;
    std::string text;
    std::vector<std::string> rows;

    static BlockType withText(Case kind, std::string text) { return {kind, std::move(text), {}}; }
    static BlockType table(std::vector<std::string> rows)
    {
        return {Case::table, {}, std::move(rows)};
    }
    static BlockType divider() { return {Case::divider, {}, {}}; }

    friend bool operator==(const BlockType&, const BlockType&) = default;
};

// One block of an offline document, with an identifier that is fresh for every parse.
struct MarkdownBlock {
    std::string id; // a random UUID (version 4), in its usual text form
    BlockType type;
};

// The blocks of a document in the small line-oriented markdown the offline documents use:
// headings of four levels, paragraphs, fenced code, pipe tables, one-line quotes and dividers.
// Never fails; one pass over the lines.
std::vector<MarkdownBlock> parseMarkdownBlocks(std::string_view text);

// The line without leading and trailing horizontal whitespace (space, tab and Unicode's other
// space separators); line and paragraph separators, and carriage returns, stay.
std::string_view trimHorizontalWhitespace(std::string_view line);

} // namespace nimbrel
