#include "InlineMarkdown.h"

#include <algorithm>
#include <cctype>

namespace nimbrel {

namespace {

void appendEscaped(std::string& html, std::string_view text)
{
    for (const char c : text) {
        switch (c) {
        case '&':
            html += "&amp;";
            break;
        case '<':
            html += "&lt;";
            break;
        case '>':
            html += "&gt;";
            break;
        case '"':
            html += "&quot;";
            break;
        default:
            html += c;
        }
    }
}

std::string lowercase(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

} // namespace

bool isOpenableLink(std::string_view url)
{
    const std::string lower = lowercase(url);
    return lower.starts_with("http://") || lower.starts_with("https://") ||
           lower.starts_with("mailto:");
}

std::string inlineMarkdownToHtml(std::string_view text)
{
    std::string html;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::string_view rest = text.substr(i);
        if (rest.starts_with("`")) {
            const auto end = rest.find('`', 1);
            if (end != std::string_view::npos) {
                html += "<code>";
                appendEscaped(html, rest.substr(1, end - 1));
                html += "</code>";
                i += end + 1;
                continue;
            }
        } else if (rest.starts_with("**")) {
            const auto end = rest.find("**", 2);
            if (end != std::string_view::npos && end > 2) {
                html += "<b>" + inlineMarkdownToHtml(rest.substr(2, end - 2)) + "</b>";
                i += end + 2;
                continue;
            }
        } else if (rest.starts_with("*") || rest.starts_with("_")) {
            const auto end = rest.find(rest.front(), 1);
            if (end != std::string_view::npos && end > 1) {
                html += "<i>" + inlineMarkdownToHtml(rest.substr(1, end - 1)) + "</i>";
                i += end + 1;
                continue;
            }
        } else if (rest.starts_with("[")) {
            const auto close = rest.find("](");
            const auto end = close == std::string_view::npos ? close : rest.find(')', close);
            if (end != std::string_view::npos) {
                const std::string_view label = rest.substr(1, close - 1);
                const std::string_view url = rest.substr(close + 2, end - close - 2);
                html += "<a href=\"";
                appendEscaped(html, url);
                html += "\">" + inlineMarkdownToHtml(label) + "</a>";
                i += end + 1;
                continue;
            }
        }
        appendEscaped(html, rest.substr(0, 1));
        ++i;
    }
    return html;
}

} // namespace nimbrel
