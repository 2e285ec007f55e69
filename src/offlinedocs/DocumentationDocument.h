// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/EnumTraits.h"

#include <array>
#include <string>
#include <string_view>
#include <utility>

namespace nimbrel {

// The four documents that ship with Nimbrel for reading offline.
enum class DocumentationDocument { setupGuide, usageGuide, termsAndConditions, privacyPolicy };

template <>
struct EnumTraits<DocumentationDocument> {
    static constexpr std::array<std::pair<DocumentationDocument, std::string_view>, 4> cases{{
        {DocumentationDocument::setupGuide, "SETUP_GUIDE"},
        {DocumentationDocument::usageGuide, "USAGE_GUIDE"},
        {DocumentationDocument::termsAndConditions, "TERMS_AND_CONDITIONS"},
        {DocumentationDocument::privacyPolicy, "PRIVACY_POLICY"},
    }};
};

struct DocumentationDocuments {
    DocumentationDocuments() = delete;

    static std::string_view id(DocumentationDocument document) { return rawValue(document); }
    static std::string_view title(DocumentationDocument document);
    static std::string_view subtitle(DocumentationDocument document);
    // The name of a symbol image; the settings window maps it to an icon-theme name.
    static std::string_view systemIcon(DocumentationDocument document);
    // The raw value followed by ".md".
    static std::string filename(DocumentationDocument document);
};

} // namespace nimbrel
