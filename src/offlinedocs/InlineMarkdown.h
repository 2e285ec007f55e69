#pragma once

#include <string>
#include <string_view>

namespace nimbrel {

// Inline markdown of a block's text as HTML for a rich-text label: **strong**, *emphasis* (or
// _emphasis_), `code` and [links](url). Everything else is escaped, so the text can never add
// markup of its own; an unmatched marker stays as it is.
std::string inlineMarkdownToHtml(std::string_view text);

// Only web and mail links leave the reader; never a file path or another scheme.
bool isOpenableLink(std::string_view url);

} // namespace nimbrel
