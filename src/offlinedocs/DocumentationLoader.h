// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DocumentationDocument.h"
#include "ResourceBundle.h"

#include <filesystem>
#include <optional>
#include <string>

namespace nimbrel {

// Finds a document's file among the resources or, during development, in the source tree, and
// reads it. Never fails: a missing or unreadable file gives a short markdown text that says so.
struct DocumentationLoader {
    DocumentationLoader() = delete;

    static std::optional<std::filesystem::path> url(DocumentationDocument document,
                                                    const ResourceBundle& bundle);
    static std::string loadDocument(DocumentationDocument document,
                                    const ResourceBundle& bundle = SystemResourceBundle::main());
};

} // namespace nimbrel
