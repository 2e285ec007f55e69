// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target for the documents' markdown: the block parser, then each block's inline markup.
// Any bytes must read without a crash, a leak or undefined behaviour; the blocks must only hold
// text taken from the input, and the inline HTML must hold no markup but its own tags.
#include "offlinedocs/InlineMarkdown.h"
#include "offlinedocs/MarkdownBlock.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <QtGlobal>

namespace {

// Every '<' of the HTML opens one of the tags the inline reader writes.
bool onlyOwnTags(std::string_view html)
{
    static constexpr std::array<std::string_view, 7> tags{"<b>",    "</b>",    "<i>", "</i>",
                                                          "<code>", "</code>", "</a>"};
    for (std::size_t at = html.find('<'); at != std::string_view::npos;
         at = html.find('<', at + 1)) {
        const std::string_view rest = html.substr(at);
        bool known = rest.starts_with("<a href=\"") &&
                     rest.find('"', 9) != std::string_view::npos &&
                     rest.find('<', 1) > rest.find("\">", 9);
        for (const std::string_view tag : tags) {
            known = known || rest.starts_with(tag);
        }
        if (!known) {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Qt's text document warns about fonts it has no screen for; that is not a finding.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::size_t total = 0;
    for (const auto& block : nimbrel::parseMarkdownBlocks(text)) {
        total += block.type.text.size();
        for (const auto& row : block.type.rows) {
            total += row.size();
        }
        if (!onlyOwnTags(nimbrel::inlineMarkdownToHtml(block.type.text))) {
            std::abort();
        }
    }
    // Joining adds at most one character per line break; nothing else is invented.
    if (total > size) {
        std::abort();
    }
    return 0;
}
