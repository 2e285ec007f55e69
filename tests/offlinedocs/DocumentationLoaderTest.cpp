// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "offlinedocs/DocumentationLoader.h"

#include "support/TemporaryDirectory.h"
#include "support/TextFiles.h"

#include <fstream>
#include <map>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace nimbrel;
using nimbrel::testing::TemporaryDirectory;
using nimbrel::testing::writeText;
using Document = DocumentationDocument;

namespace {

// A bundle laid out in a temporary folder; its resource lookups can be scripted to answer with
// paths of their own, as a platform bundle may.
class TestBundle : public ResourceBundle {
public:
    // Empty until a test sets it, which stands for a bundle without a resource folder.
    std::optional<std::filesystem::path> resources;
    std::filesystem::path bundle;
    // name + "." + extension + "@" + subdirectory -> the answer
    std::map<std::string, std::filesystem::path> scripted;

    // Looks for a scripted answer first and otherwise leaves the search to the base class. The
    // name "SETUP_GUIDE" with extension "md" in "Documentation" makes the key
    // "SETUP_GUIDE.md@Documentation"; with an empty subdirectory the key ends at the "@". A
    // scripted path is returned without checking that a file is there, which one of the tests
    // relies on.
    std::optional<std::filesystem::path>
    urlForResource(std::string_view name, std::string_view extension,
                   std::string_view subdirectory) const override
    {
        const auto key =
            std::string(name) + "." + std::string(extension) + "@" + std::string(subdirectory);
        if (const auto answer = scripted.find(key); answer != scripted.end()) {
            return answer->second;
        }
        // The qualified name calls the base version directly; an unqualified call would come back
        // to this override without end.
        return ResourceBundle::urlForResource(name, extension, subdirectory);
    }
    std::optional<std::filesystem::path> resourceURL() const override { return resources; }
    std::filesystem::path bundleURL() const override { return bundle; }
};

// Runs in a fresh working directory, and a bundle six folders deep inside it.
class DocumentationLoaderTest : public ::testing::Test {
protected:
    // Remembers the old working directory before changing it. The new one has to be created first,
    // as current_path throws for a folder that does not exist.
    void SetUp() override
    {
        m_previous = std::filesystem::current_path();
        std::filesystem::create_directories(work());
        std::filesystem::current_path(work());
        // The depth matters: the five ancestors the loader may search, a6 up to a2, all lie inside
        // the temporary folder, so files elsewhere on the machine cannot answer.
        testBundle.bundle = root.path() / "a1/a2/a3/a4/a5/a6/bundle";
        std::filesystem::create_directories(testBundle.bundle);
    }
    // Runs before the fixture's members are destroyed, so the process has left the temporary
    // folder by the time its owner goes away.
    void TearDown() override { std::filesystem::current_path(m_previous); }

    std::filesystem::path work() const { return root.path() / "work"; }

    // Declared before the bundle and independent of it; every path the tests use is built from
    // this folder.
    TemporaryDirectory root;
    TestBundle testBundle;

private:
    std::filesystem::path m_previous;
};

TEST_F(DocumentationLoaderTest, TheBundlesDocumentationFolderComesFirst)
{
    testBundle.resources = root.path() / "resources";
    // The same document is written in two places with different texts, so the text that comes back
    // tells which place was searched first.
    writeText(*testBundle.resources / "Documentation/SETUP_GUIDE.md", "bundled");
    writeText(work() / "Documentation/UserGuides/SETUP_GUIDE.md", "working copy");
    EXPECT_EQ(DocumentationLoader::loadDocument(Document::setupGuide, testBundle), "bundled");

    // Then the top of the resources, then the working directory.
    writeText(*testBundle.resources / "PRIVACY_POLICY.md", "top");
    EXPECT_EQ(DocumentationLoader::loadDocument(Document::privacyPolicy, testBundle), "top");
}

TEST_F(DocumentationLoaderTest, ALookupAnswerWithoutAFileIsSkipped)
{
    testBundle.resources = root.path() / "resources";
    // Scripts an answer whose file is never written. The loader has to check that the file exists
    // and go on to the resource folder, not trust the lookup.
    testBundle.scripted["SETUP_GUIDE.md@Documentation"] = root.path() / "nowhere/SETUP_GUIDE.md";
    writeText(*testBundle.resources / "Documentation/SETUP_GUIDE.md", "step two");
    // Asks for the path and not the text, which proves the place where the file was found.
    EXPECT_EQ(DocumentationLoader::url(Document::setupGuide, testBundle),
              *testBundle.resources / "Documentation/SETUP_GUIDE.md");
}

TEST_F(DocumentationLoaderTest, WithoutAResourceFolderOnlyThatStepIsSkipped)
{
    // The lookups still answer (steps 4 and 5), though there is no resource folder for step 3.
    const auto elsewhere = root.path() / "elsewhere/USAGE_GUIDE.md";
    writeText(elsewhere, "from the lookup");
    // Nothing follows the "@", so this answers the lookup made without a subdirectory. The
    // resource folder is left unset for the whole test.
    testBundle.scripted["USAGE_GUIDE.md@"] = elsewhere;
    EXPECT_EQ(DocumentationLoader::loadDocument(Document::usageGuide, testBundle),
              "from the lookup");
}

TEST_F(DocumentationLoaderTest, DevelopmentFoldersInTheWorkingDirectory)
{
    // The files pile up during the test: the one in Legal is found while it is alone, then loses
    // to UserGuides although it is still there. That fixes the order of these two folders.
    writeText(work() / "Documentation/Legal/USAGE_GUIDE.md", "legal folder");
    EXPECT_EQ(DocumentationLoader::loadDocument(Document::usageGuide, testBundle), "legal folder");
    writeText(work() / "Documentation/UserGuides/USAGE_GUIDE.md", "guides folder");
    EXPECT_EQ(DocumentationLoader::loadDocument(Document::usageGuide, testBundle), "guides folder");
    // This document has no other copy, so the check shows that the top folder is searched, but not
    // its rank among the others.
    writeText(work() / "Documentation/TERMS_AND_CONDITIONS.md", "top folder");
    EXPECT_EQ(DocumentationLoader::loadDocument(Document::termsAndConditions, testBundle),
              "top folder");
}

TEST_F(DocumentationLoaderTest, FiveAncestorsOfTheBundleAreSearchedAndNoMore)
{
    // The bundle lies in a6; its ancestors are a6 (first) up to a2 (fifth); a1 is the sixth.
    const char* ancestors[] = {"a1/a2/a3/a4/a5/a6", "a1/a2/a3/a4/a5", "a1/a2/a3/a4",
                               "a1/a2/a3",          "a1/a2",          "a1"};
    // One file exists in each round. At level 0 it lies in a6 and is found as the first ancestor,
    // at level 4 in a2 as the fifth, and at level 5 in a1, where the search no longer reaches.
    for (int level = 0; level < 6; ++level) {
        const auto file = root.path() / ancestors[level] / "Documentation/Legal/PRIVACY_POLICY.md";
        writeText(file, "level");
        const auto found = DocumentationLoader::url(Document::privacyPolicy, testBundle);
        if (level < 5) {
            EXPECT_EQ(found, file) << "ancestor " << level + 1;
        } else {
            EXPECT_EQ(found, std::nullopt) << "the sixth ancestor";
        }
        // Without this the file in a6 would still be there in the next rounds and answer for every
        // farther ancestor.
        std::filesystem::remove(file);
    }
}

TEST_F(DocumentationLoaderTest, TextsAsTheyAreOrTheFallbacks)
{
    // An empty file is a valid document: the result is an empty text and not a fallback.
    writeText(work() / "Documentation/SETUP_GUIDE.md", "");
    EXPECT_EQ(DocumentationLoader::loadDocument(Document::setupGuide, testBundle), "");
    // Carriage returns, the space at a line's end and the final blank line must all come through
    // unchanged.
    writeText(work() / "Documentation/SETUP_GUIDE.md", "# Keep\r\nas is \n\n");
    EXPECT_EQ(DocumentationLoader::loadDocument(Document::setupGuide, testBundle),
              "# Keep\r\nas is \n\n");

    // In UTF-8 the byte E9 opens a sequence of three bytes, and here nothing follows it. The file
    // is found but cannot be decoded, so the fallback names the reason instead of saying that the
    // document is missing.
    writeText(work() / "Documentation/USAGE_GUIDE.md", "caf\xE9");
    EXPECT_EQ(DocumentationLoader::loadDocument(Document::usageGuide, testBundle),
              "# User & Operations Guide\n\n*Error reading document.*\n\nFailed to read "
              "`USAGE_GUIDE.md`: The file is not valid UTF-8 text.");
    // A folder with the document's name counts as found, and only reading it fails. Just the start
    // of the message is compared, so its ending is left open.
    std::filesystem::create_directories(work() / "Documentation/PRIVACY_POLICY.md");
    EXPECT_TRUE(DocumentationLoader::loadDocument(Document::privacyPolicy, testBundle)
                    .starts_with("# Privacy Policy\n\n*Error reading document.*\n\nFailed to "
                                 "read `PRIVACY_POLICY.md`: The file is a folder"));

    // This document is written nowhere in the test, so every place is searched in vain and the
    // text for a missing document comes back.
    EXPECT_EQ(DocumentationLoader::loadDocument(Document::termsAndConditions, testBundle),
              "# Terms and Conditions\n\n*Documentation resource not found.*\n\nThe document "
              "`TERMS_AND_CONDITIONS.md` could not be located in the application bundle or local "
              "filesystem. Please verify that the application resources were copied correctly "
              "during build.");
}

TEST(DocumentationDocument, Catalogue)
{
    std::vector<std::string> files;
    // allCases gives the documents in a fixed order, and the comparison below covers that order as
    // well as the names.
    for (const Document document : allCases<Document>()) {
        files.push_back(DocumentationDocuments::filename(document));
    }
    EXPECT_EQ(files, (std::vector<std::string>{"SETUP_GUIDE.md", "USAGE_GUIDE.md",
                                               "TERMS_AND_CONDITIONS.md", "PRIVACY_POLICY.md"}));
    EXPECT_EQ(DocumentationDocuments::subtitle(Document::setupGuide),
              "System requirements, installation, desktop integration, and launch at login");
    // The raw value is the filename without its extension, and it is matched with regard to case.
    EXPECT_EQ(fromRawValue<Document>("USAGE_GUIDE"), Document::usageGuide);
    EXPECT_EQ(fromRawValue<Document>("usage_guide"), std::nullopt);
    EXPECT_EQ(DocumentationDocuments::systemIcon(Document::privacyPolicy), "hand.raised.shield");
}

// The real documents, found the ways the program finds them: installed, and from a build folder.
TEST(DocumentationLoaderOnTheRealTree, InstalledAndFromABuildFolder)
{
    // Imitates an installed tree, with the program in bin and the documents in
    // share/nimbrel/Documentation under the same prefix.
    TemporaryDirectory prefix;
    for (const Document document : allCases<Document>()) {
        writeText(prefix.path() / "share/nimbrel/Documentation" /
                      DocumentationDocuments::filename(document),
                  "installed");
    }
    // Only the path of the program is given; no such file is created, so the documents must be
    // found from the path alone.
    const SystemResourceBundle installed(prefix.path() / "bin/nimbrel");
    for (const Document document : allCases<Document>()) {
        EXPECT_EQ(DocumentationLoader::loadDocument(document, installed), "installed");
    }

    // NIMBREL_SOURCE_DIR is a macro the build has to define. From a program path inside the build
    // folder, the search has to climb up to the source tree's own documents.
    const SystemResourceBundle fromBuild(std::filesystem::path(NIMBREL_SOURCE_DIR) /
                                         "build/src/app/nimbrel");
    for (const Document document : allCases<Document>()) {
        const std::string text = DocumentationLoader::loadDocument(document, fromBuild);
        // Prints at most the first 80 characters when it fails, so that a whole document does not
        // flood the output.
        EXPECT_TRUE(text.starts_with("# " + std::string(DocumentationDocuments::title(document))))
            << text.substr(0, 80);
        // Needed besides the check above, because the fallback text also begins with "# " and the
        // document's title.
        EXPECT_EQ(text.find("*Documentation resource not found.*"), std::string::npos);
    }
}

} // namespace
