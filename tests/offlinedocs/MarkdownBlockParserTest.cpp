// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "offlinedocs/MarkdownBlock.h"

#include <set>

#include <gtest/gtest.h>

using namespace nimbrel;
using Case = BlockType::Case;

namespace {

// Builds the expected heading for a level from 1 to 4; the level less one is the index, so h(2,
// "Two") gives Case::h2. Any other level would read outside the array. Together with p, code and
// quote it keeps the table of examples short.
BlockType h(int level, std::string text)
{
    const Case levels[] = {Case::h1, Case::h2, Case::h3, Case::h4};
    return BlockType::withText(levels[level - 1], std::move(text));
}
BlockType p(std::string text)
{
    return BlockType::withText(Case::paragraph, std::move(text));
}
// Takes the text between the fences, without the fence lines and without the line feed before the
// closing one.
BlockType code(std::string text)
{
    return BlockType::withText(Case::codeBlock, std::move(text));
}
BlockType quote(std::string text)
{
    return BlockType::withText(Case::quote, std::move(text));
}

// Parses the text and keeps only the block types. Each parse gives its blocks new identifiers, so
// whole blocks could not be compared with expected ones.
std::vector<BlockType> types(std::string_view text)
{
    std::vector<BlockType> result;
    for (const auto& block : parseMarkdownBlocks(text)) {
        result.push_back(block.type);
    }
    return result;
}

TEST(MarkdownBlockParser, EveryRuleInOrder)
{
    // The name is only printed on failure; expected lists the blocks in order, and an empty list
    // means that the text gives no blocks.
    struct Example {
        const char* name;
        std::string text;
        std::vector<BlockType> expected;
    };
    // Lines of a paragraph are joined by one space and keep their own: "first" and "  second" give
    // three spaces between the words. With CRLF input the carriage return stays on the line, so
    // "---\r" is no divider and begins a paragraph that takes in the next line. A table row with
    // "---" anywhere in it is dropped, which can leave a table without rows.
    const Example examples[] = {
        {"empty", "", {}},
        {"blank", " \t\n\n  \n\t", {}},
        {"headings",
         "# One\n## Two\n### Three\n#### Four\n##### Five",
         {h(1, "One"), h(2, "Two"), h(3, "Three"), h(4, "Four"), p("##### Five")}},
        {"heading keeps what follows its marker", "#  Spaced ##", {h(1, " Spaced ##")}},
        {"a marker needs its space", "#Tag\n#", {p("#Tag"), p("#")}},
        {"dividers", "---\n  ***  \n----", {BlockType::divider(), BlockType::divider(), p("----")}},
        {"quotes are one line each", "> one\n> two\n>", {quote("one"), quote("two"), p(">")}},
        {"paragraph joins with spaces, keeping indentation",
         "first\n  second\nthird  ",
         {p("first   second third  ")}},
        {"a paragraph absorbs quote and *** lines",
         "text\n> quoted\n***",
         {p("text > quoted ***")}},
        {"what ends a paragraph",
         "a\n# H\nb\n| t |\nc\n```\nx\n```\nd\n---\ne\n\nf",
         {p("a"), h(1, "H"), p("b"), BlockType::table({"| t |"}), p("c"), code("x"), p("d"),
          BlockType::divider(), p("e"), p("f")}},
        {"fenced code keeps its lines exactly",
         "```swift\n  let x = 1\n\n\tdone\n```  trailing",
         {code("  let x = 1\n\n\tdone")}},
        {"empty code block", "```\n```\nafter", {code(""), p("after")}},
        {"unterminated fence swallows the rest",
         "```\n# not a heading\n| nor a table",
         {code("# not a heading\n| nor a table")}},
        {"table with header, separator and rows",
         "| A | B |\n|---|:---:|\n| 1 | 2 |\n  | 3 | 4 |  \nnext",
         {BlockType::table({"| A | B |", "| 1 | 2 |", "| 3 | 4 |"}), p("next")}},
        {"a cell holding --- is dropped like a separator",
         "| a |\n| b --- c |",
         {BlockType::table({"| a |"})}},
        {"a table of separators only", "|---|\n|---|", {BlockType::table({})}},
        {"final line feed", "text\n", {p("text")}},
        {"CRLF keeps the carriage returns",
         "# Title\r\n---\r\nline\r\n",
         {h(1, "Title\r"), p("---\r line\r")}},
        {"Unicode spaces trim, line separators do not",
         "\u3000\u00A0# Wide\u2003\n\u2028x",
         {h(1, "Wide"), p("\u2028x")}},
        {"a combining mark on the marker's space is not a heading", "# \u0301x", {p("# \u0301x")}},
    };
    for (const Example& example : examples) {
        EXPECT_EQ(types(example.text), example.expected) << example.name;
    }
}

TEST(MarkdownBlockParser, EveryParseGivesFreshIdentifiers)
{
    // The text gives three blocks, a heading, a paragraph and a divider, and is parsed twice so
    // that identifiers can be compared within a parse and between the two.
    const auto first = parseMarkdownBlocks("# A\n\nb\n\n---");
    const auto second = parseMarkdownBlocks("# A\n\nb\n\n---");
    std::set<std::string> identifiers;
    for (const auto* blocks : {&first, &second}) {
        for (const auto& block : *blocks) {
            // The text form of a UUID has 36 characters, and the one at index 14 is the version
            // digit; 4 marks a random UUID.
            EXPECT_EQ(block.id.size(), 36U);
            EXPECT_EQ(block.id[14], '4') << block.id;
            identifiers.insert(block.id);
        }
    }
    // The set drops duplicates, so twice three blocks give six entries only if no identifier is
    // repeated.
    EXPECT_EQ(identifiers.size(), 6U);
}

TEST(MarkdownBlockParser, TextThatIsNotUtf8StillParses)
{
    // FF and FE never occur in UTF-8, and C3 needs a following byte that is not there. The markers
    // are still recognised and the bytes come out unchanged, neither dropped nor replaced.
    EXPECT_EQ(types("# \xFF\xFE\n\xC3"), (std::vector<BlockType>{h(1, "\xFF\xFE"), p("\xC3")}));
}

} // namespace
