// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "InlineMarkdown.h"

#include <algorithm>
#include <cctype>

#include <QFont>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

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

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// A rule: three or more of one of - * _, with only blanks between them.
bool isRule(std::string_view text)
{
    const char mark = text.front();
    if (mark != '-' && mark != '*' && mark != '_') {
        return false;
    }
    int marks = 0;
    for (const char c : text) {
        if (c == mark) {
            ++marks;
        } else if (!isBlank(c)) {
            return false;
        }
    }
    return marks >= 3;
}

// The text is one block's inline content, but a markdown reader would take some beginnings for a
// block of their own (a heading, a list item, a quote, a rule, a fence, a link definition) and
// drop their markers: a backslash keeps such a marker as text.
std::string keptAsInline(std::string_view text)
{
    // Leading blanks are never shown, and four of them would start a code block.
    const auto start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos) {
        return {};
    }
    std::string kept(text.substr(start));
    const auto endsMarker = [&kept](std::size_t at) {
        return at == kept.size() || isBlank(kept[at]);
    };
    const auto digits = kept.find_first_not_of("0123456789");
    if (digits > 0 && digits <= 9 && digits < kept.size() &&
        (kept[digits] == '.' || kept[digits] == ')') && endsMarker(digits + 1)) {
        kept.insert(digits, "\\"); // 1\. is a number, not a list
        return kept;
    }
    const auto hashes = std::min(kept.find_first_not_of('#'), kept.size());
    const bool heading = hashes >= 1 && hashes <= 6 && endsMarker(hashes);
    const bool bullet = (kept[0] == '-' || kept[0] == '+' || kept[0] == '*') && endsMarker(1);
    const bool fence = kept.starts_with("```") || kept.starts_with("~~~");
    const auto close = kept.find(']');
    const bool definition = kept[0] == '[' && close != std::string::npos &&
                            close + 1 < kept.size() && kept[close + 1] == ':';
    if (heading || bullet || fence || definition || kept[0] == '>' || isRule(kept)) {
        kept.insert(0, "\\");
    }
    return kept;
}

struct Span {
    bool code = false;
    bool strong = false;
    bool emphasis = false;
    std::string link;
};

Span spanOf(const QTextCharFormat& format)
{
    Span span;
    span.code = format.fontFixedPitch() ||
                format.fontFamilies().toStringList().contains(QStringLiteral("monospace"));
    span.strong = format.fontWeight() >= QFont::DemiBold;
    span.emphasis = format.fontItalic();
    if (format.isAnchor()) {
        span.link = format.anchorHref().toStdString();
    }
    return span;
}

void appendSpan(std::string& html, const Span& span, std::string_view text)
{
    if (span.strong) {
        html += "<b>";
    }
    if (span.emphasis) {
        html += "<i>";
    }
    if (span.code) {
        html += "<code>";
    }
    appendEscaped(html, text);
    if (span.code) {
        html += "</code>";
    }
    if (span.emphasis) {
        html += "</i>";
    }
    if (span.strong) {
        html += "</b>";
    }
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
    // Qt's markdown reader (md4c) follows CommonMark's inline rules: flanking, intraword
    // underscores, escapes, code spans, nested parentheses in links. Raw HTML is read as text.
    QTextDocument document;
    document.setMarkdown(QString::fromStdString(keptAsInline(text)),
                         QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectCommonMark |
                                                         QTextDocument::MarkdownNoHTML));
    std::string html;
    std::string openLink;
    bool firstBlock = true;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (!firstBlock) {
            html += ' ';
        }
        firstBlock = false;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || fragment.charFormat().isImageFormat()) {
                continue; // the documents never load images
            }
            const Span span = spanOf(fragment.charFormat());
            if (span.link != openLink) {
                if (!openLink.empty()) {
                    html += "</a>";
                }
                if (!span.link.empty()) {
                    html += "<a href=\"";
                    appendEscaped(html, span.link);
                    html += "\">";
                }
                openLink = span.link;
            }
            // A soft line break inside the block reads as a space.
            const std::string part =
                fragment.text().replace(QChar::LineSeparator, QLatin1Char(' ')).toStdString();
            appendSpan(html, span, part);
        }
    }
    if (!openLink.empty()) {
        html += "</a>";
    }
    return html;
}

} // namespace nimbrel
