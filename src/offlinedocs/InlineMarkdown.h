// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace nimbrel {

// Inline markdown of a block's text as HTML for a rich-text label, by CommonMark's rules:
// **strong**, *emphasis* (or _emphasis_), `code`, [links](url), <autolinks> and backslash
// escapes. Everything else is escaped, so the text can never add markup of its own (raw HTML
// reads as text, images are left out); a marker that opens nothing stays as it is.
std::string inlineMarkdownToHtml(std::string_view text);

// Only web and mail links leave the reader; never a file path or another scheme.
bool isOpenableLink(std::string_view url);

} // namespace nimbrel
