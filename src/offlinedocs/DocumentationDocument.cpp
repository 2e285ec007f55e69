// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "DocumentationDocument.h"

#include "base/PlatformTexts.h"

namespace nimbrel {

// Gives each document its fixed display texts, its icon name and its file name. The three switches
// name all four enumerators and have no default case, so a compiler that warns about unhandled
// enumerators points here when a document is added. filename() is the one that builds a new
// string, from the raw value in EnumTraits, and the loader searches by that name.
std::string_view DocumentationDocuments::title(DocumentationDocument document)
{
    switch (document) {
    case DocumentationDocument::setupGuide:
        return "Setup & Installation Guide";
    case DocumentationDocument::usageGuide:
        return "User & Operations Guide";
    case DocumentationDocument::termsAndConditions:
        return "Terms and Conditions";
    case DocumentationDocument::privacyPolicy:
        return "Privacy Policy";
    }
    // Reached only by a value outside the four enumerators, such as one made by a cast; the caller
    // then gets an empty view.
    return {};
}

std::string_view DocumentationDocuments::subtitle(DocumentationDocument document)
{
    switch (document) {
    case DocumentationDocument::setupGuide:
        return PlatformTexts::installationGuideSummary;
    case DocumentationDocument::usageGuide:
        return "Display modes, direction switching, SI units, and limitations";
    case DocumentationDocument::termsAndConditions:
        return "Software license, permitted usage, disclaimers, and warranty";
    case DocumentationDocument::privacyPolicy:
        return "Local storage, kernel counters, and zero-telemetry audit";
    }
    return {};
}

std::string_view DocumentationDocuments::systemIcon(DocumentationDocument document)
{
    switch (document) {
    case DocumentationDocument::setupGuide:
        return "gearshape.arrow.triangle.2.circlepath";
    case DocumentationDocument::usageGuide:
        return "book.closed";
    case DocumentationDocument::termsAndConditions:
        return "doc.text";
    case DocumentationDocument::privacyPolicy:
        return "hand.raised.shield";
    }
    return {};
}

std::string DocumentationDocuments::filename(DocumentationDocument document)
{
    // The view has to become a std::string first, as a string_view and a literal cannot be joined
    // with +.
    return std::string(rawValue(document)) + ".md";
}

} // namespace nimbrel
