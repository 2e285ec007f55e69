// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "DocumentationLoader.h"

#include "base/FileContents.h"
#include "base/Utf8.h"

#include <array>
#include <cerrno>
#include <cstring>

namespace nimbrel {

namespace {

// Searches a fixed series of places for a document's file and returns its text. url() asks the
// bundle first, then tries paths built from the resource folder, then the source tree's layout
// below the working directory and below the folders above the bundle; the first path that exists
// wins. loadDocument() hands that path to readUtf8() and turns a failure of either step into a
// short markdown page, so its caller can parse the result the same way in each case.
bool fileExists(const std::filesystem::path& path)
{
    std::error_code error;
    return std::filesystem::exists(path, error);
}

// The whole file as UTF-8 text, or why it could not be read.
std::optional<std::string> readUtf8(const std::filesystem::path& file, std::string& reason)
{
    std::error_code error;
    // Folders are caught here because url() accepts any path that exists, a folder included. If
    // the check itself fails it yields false, and the path goes on to the read below.
    if (std::filesystem::is_directory(file, error)) {
        reason = "The file is a folder (" + std::string(std::strerror(EISDIR)) + ").";
        return std::nullopt;
    }
    FileContents read = FileContents::read(file);
    if (!read.ok()) {
        reason = std::string(read.openFailed ? "The file could not be opened ("
                                             : "The file could not be read (") +
                 std::strerror(read.error) + ").";
        return std::nullopt;
    }
    std::string contents = std::move(read.bytes);
    if (!isValidUtf8(contents)) {
        reason = "The file is not valid UTF-8 text.";
        return std::nullopt;
    }
    return contents;
}

} // namespace

std::optional<std::filesystem::path> DocumentationLoader::url(DocumentationDocument document,
                                                              const ResourceBundle& bundle)
{
    const std::string raw(rawValue(document));
    const std::string filename = DocumentationDocuments::filename(document);
    // A path from the bundle counts only if it exists on disk; otherwise the search falls through
    // to the next place.
    const auto found = [](const std::optional<std::filesystem::path>& candidate) {
        return candidate && fileExists(*candidate);
    };

    if (auto candidate = bundle.urlForResource(raw, "md", "Documentation"); found(candidate)) {
        return candidate;
    }
    if (auto candidate = bundle.urlForResource(filename, "", "Documentation"); found(candidate)) {
        return candidate;
    }
    if (const auto resources = bundle.resourceURL()) {
        for (const auto& candidate :
             {*resources / "Documentation" / filename, *resources / filename}) {
            if (fileExists(candidate)) {
                return candidate;
            }
        }
    }
    if (auto candidate = bundle.urlForResource(raw, "md", ""); found(candidate)) {
        return candidate;
    }
    if (auto candidate = bundle.urlForResource(filename, "", ""); found(candidate)) {
        return candidate;
    }

    // Tried in this order under each base folder, so a file in UserGuides hides one of the same
    // name in Legal.
    const std::array<std::filesystem::path, 3> development{
        std::filesystem::path("Documentation") / "UserGuides" / filename,
        std::filesystem::path("Documentation") / "Legal" / filename,
        std::filesystem::path("Documentation") / filename,
    };
    std::error_code error;
    const auto workingDirectory = std::filesystem::current_path(error);
    // Without a working directory, for example one that has been removed, these candidates are
    // skipped and the search goes on above the bundle.
    if (!error) {
        for (const auto& relative : development) {
            if (fileExists(workingDirectory / relative)) {
                return workingDirectory / relative;
            }
        }
    }
    auto ancestor = bundle.bundleURL();
    for (int level = 0; level < 5; ++level) {
        // The step up comes before the check, so the bundle's own path is never a base. For
        // /a/b/c/App the five bases are /a/b/c, /a/b, /a, / and / again, since the parent of the
        // root is the root.
        ancestor = ancestor.parent_path();
        for (const auto& relative : development) {
            if (fileExists(ancestor / relative)) {
                return ancestor / relative;
            }
        }
    }
    return std::nullopt;
}

std::string DocumentationLoader::loadDocument(DocumentationDocument document,
                                              const ResourceBundle& bundle)
{
    const std::string title(DocumentationDocuments::title(document));
    const std::string filename = DocumentationDocuments::filename(document);
    const auto file = url(document, bundle);
    if (!file) {
        return "# " + title + "\n\n*Documentation resource not found.*\n\nThe document `" +
               filename +
               "` could not be located in the application bundle or local filesystem. Please "
               "verify that the application resources were copied correctly during build.";
    }
    std::string reason;
    // The reason is filled in only when no text comes back, which is the one case that uses it
    // below.
    if (auto text = readUtf8(*file, reason)) {
        return *text;
    }
    return "# " + title + "\n\n*Error reading document.*\n\nFailed to read `" + filename +
           "`: " + reason;
}

} // namespace nimbrel
