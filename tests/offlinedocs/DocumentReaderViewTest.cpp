// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "offlinedocs/DocumentReaderView.h"

#include "offlinedocs/InlineMarkdown.h"
#include "offlinedocs/SymbolIcons.h"
#include "support/TemporaryDirectory.h"

#include <fstream>

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <gtest/gtest.h>

using namespace nimbrel;
using nimbrel::testing::TemporaryDirectory;
using Document = DocumentationDocument;

namespace {

// Resources in a temporary folder, holding whatever documents a test writes.
class FolderBundle : public ResourceBundle {
public:
    // Takes the root by value and moves it into the member, so the bundle keeps its own copy of
    // the path.
    explicit FolderBundle(std::filesystem::path root) : m_root(std::move(root)) {}
    // The resource folder is the temporary root itself, so a document written to Documentation
    // below it is found as a bundled one.
    std::optional<std::filesystem::path> resourceURL() const override { return m_root; }
    std::filesystem::path bundleURL() const override { return m_root / "bin"; }

private:
    std::filesystem::path m_root;
};

// Gives each test its own temporary folder, a bundle over it and records of what the view's two
// callbacks were told. Tests write a document through open(), then look at the labels the view
// built or trigger its button and links.
class DocumentReaderViewTest : public ::testing::Test {
protected:
    // Writes the text under the document's own filename and then makes a view that finds it
    // through the bundle. The callbacks capture the fixture, so the view must not outlive the test
    // body.
    std::unique_ptr<DocumentReaderView> open(Document document, const std::string& text)
    {
        const auto file =
            root.path() / "Documentation" / DocumentationDocuments::filename(document);
        std::filesystem::create_directories(file.parent_path());
        // The stream is a temporary, closed at the end of this statement, so the whole text is on
        // disk before the view is made. Binary mode keeps line ends and odd bytes as given.
        std::ofstream(file, std::ios::binary) << text;
        return std::make_unique<DocumentReaderView>(
            document, [this] { ++closes; }, bundle,
            [this](const std::string& url) { opened.push_back(url); });
    }

    // The labels of the block column, in order, by their text.
    static std::vector<QLabel*> labels(const DocumentReaderView& view)
    {
        // The search goes down through nested widgets, so labels inside a code block's scroll area
        // are found as well.
        const auto found = view.blockColumn()->findChildren<QLabel*>();
        return {found.begin(), found.end()};
    }

    // Compares the whole text exactly and gives the first match, or null when there is none. Tests
    // also use the null to prove that a line is not shown.
    static QLabel* labelWith(const DocumentReaderView& view, const QString& text)
    {
        for (QLabel* label : labels(view)) {
            if (label->text() == text) {
                return label;
            }
        }
        return nullptr;
    }

    // Must stay declared before the bundle: members are initialised in this order, and the
    // bundle's initialiser reads root.path().
    TemporaryDirectory root;
    FolderBundle bundle{root.path()};
    int closes = 0;
    std::vector<std::string> opened;
};

TEST_F(DocumentReaderViewTest, TablesAndCodeAreVerbatimAndScrollSideways)
{
    // 300 characters without a space cannot be wrapped at a word, and are meant to be wider than
    // the 500 pixel window set below.
    const std::string wide(300, 'x');
    auto view = open(Document::usageGuide, "| Mode | What |\n|---|---|\n| **both** | `x` |\n\n"
                                           "```\n    indented **not bold**\n" +
                                               wide + "\n```\n");
    // The first row is told apart from the others by its font weight only; its text keeps the
    // pipes like any other row.
    QLabel* header = labelWith(*view, QStringLiteral("| Mode | What |"));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->font().weight(), QFont::DemiBold);
    QLabel* row = labelWith(*view, QStringLiteral("| **both** | `x` |"));
    ASSERT_NE(row, nullptr) << "rows are shown as written, pipes and markers included";
    EXPECT_EQ(row->font().weight(), QFont::Normal);
    // The separator row must leave no label behind, not even an empty-looking one with its text.
    EXPECT_EQ(labelWith(*view, QStringLiteral("|---|---|")), nullptr);

    // Both lines share one label. The four leading spaces and the asterisks stay, while the line
    // feed before the closing fence is not part of the text.
    QLabel* code = labelWith(*view, QString::fromStdString("    indented **not bold**\n" + wide));
    ASSERT_NE(code, nullptr);
    // With Qt's automatic text detection, code that looks like HTML could be drawn as markup;
    // plain text rules that out.
    EXPECT_EQ(code->textFormat(), Qt::PlainText);
    // The viewport has its real width only once the layout has run, which showing the window
    // brings about, so both steps come before any width is compared.
    view->resize(500, 560);
    view->show();
    // QScrollArea puts its widget inside a viewport, so the scroll area is the label's
    // grandparent. The cast gives null if the label is nested in any other way.
    auto* sideways = qobject_cast<QScrollArea*>(code->parentWidget()->parentWidget());
    ASSERT_NE(sideways, nullptr);
    EXPECT_GT(code->sizeHint().width(), sideways->viewport()->width())
        << "the long line scrolls instead of widening the window";
    EXPECT_LE(view->width(), 500);
}

TEST_F(DocumentReaderViewTest, InlineMarkdownInStyledText)
{
    // The markdown bold becomes a real tag, while the <b> typed in the text must come out escaped
    // and be shown as characters.
    auto view = open(Document::usageGuide,
                     "Some **bold** and *soft* `code` [site](https://example.org) <b>raw</b>\n\n"
                     "> quoted\n");
    const auto all = labels(*view);
    // Stops the test here when a block is absent, since the lines below index the first two
    // labels.
    ASSERT_GE(all.size(), 2U);
    EXPECT_EQ(all[0]->text(),
              QStringLiteral("Some <b>bold</b> and <i>soft</i> <code>code</code> <a "
                             "href=\"https://example.org\">site</a> &lt;b&gt;raw&lt;/b&gt;"));
    EXPECT_TRUE(all[0]->textInteractionFlags() & Qt::TextSelectableByMouse);
    // The quote's slant is set on the label's font, so it does not depend on tags in the text.
    EXPECT_TRUE(all[1]->font().italic());
}

TEST_F(DocumentReaderViewTest, OnlyWebAndMailLinksLeaveTheReader)
{
    auto view =
        open(Document::usageGuide, "[a](https://a.example) [b](file:///etc/passwd) "
                                   "[c](mailto:x@y.z) [d](javascript:alert(1)) [e](/tmp/x)");
    // All five links stand on one line of markdown, so the first label holds the whole paragraph.
    QLabel* paragraph = labels(*view).front();
    // Emitting the signal by hand tests the view's filter without mouse events, and allows
    // addresses the text does not contain. The upper-case one shows that the scheme is compared
    // without regard to case.
    for (const char* link : {"https://a.example", "file:///etc/passwd", "mailto:x@y.z",
                             "javascript:alert(1", "/tmp/x", "HTTP://A.EXAMPLE"}) {
        Q_EMIT paragraph->linkActivated(QString::fromLatin1(link));
    }
    // Three of the six addresses get through, in the order they were activated and spelled exactly
    // as they were given.
    EXPECT_EQ(opened,
              (std::vector<std::string>{"https://a.example", "mailto:x@y.z", "HTTP://A.EXAMPLE"}));
}

TEST_F(DocumentReaderViewTest, AMissingDocumentShowsTheLoadersText)
{
    // Nothing written: the loader's fallback, a heading with a divider and two paragraphs.
    const auto elsewhere = std::filesystem::current_path();
    // The loader also searches the working directory, so the test moves to the empty temporary
    // folder; otherwise a document lying where the tests are run could be found.
    std::filesystem::current_path(root.path());
    DocumentReaderView view(
        Document::privacyPolicy, [] {}, bundle);
    // Goes back before the first assertion, because a failing ASSERT leaves the test at once and
    // later tests would inherit the temporary folder.
    std::filesystem::current_path(elsewhere);
    const auto all = labels(view);
    ASSERT_EQ(all.size(), 3U);
    EXPECT_EQ(all[0]->text(), QStringLiteral("Privacy Policy"));
    EXPECT_EQ(all[1]->text(), QStringLiteral("<i>Documentation resource not found.</i>"));
    EXPECT_FALSE(view.blockColumn()->findChildren<QFrame*>().isEmpty());
}

TEST_F(DocumentReaderViewTest, BackClosesOnceAndAnEmptyDocumentShowsNoBlocks)
{
    // The file exists but is empty. That counts as a document without blocks, not as a missing
    // one, so no fallback text appears.
    auto view = open(Document::termsAndConditions, "");
    EXPECT_TRUE(labels(*view).empty());
    // Title and badge are looked up by object name from the whole view, since they lie outside the
    // block column, which has no labels here.
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("documentTitle"))->text(),
              QStringLiteral("Terms and Conditions"));
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("offlineBadge"))->text(),
              QStringLiteral("Offline"));
    EXPECT_EQ(view->backButton()->text(), QStringLiteral("Documentation"));
    // click() runs the connected handler before it returns, so the count can be read on the next
    // line.
    view->backButton()->click();
    EXPECT_EQ(closes, 1);
}

TEST(InlineMarkdown, SpansFollowCommonMarkAndEverythingElseIsEscaped)
{
    // Each pair is the markdown and the exact HTML expected. Tags are written per run of equally
    // styled text: in "**strong _and soft_** *" the bold closes after "strong " and opens again
    // around the italic part, and the lone last asterisk stays text.
    const std::pair<std::string_view, std::string_view> cases[] = {
        // Underscores inside a word are text, and so are markers that open nothing.
        {"XDG_CONFIG_HOME_DIR", "XDG_CONFIG_HOME_DIR"},
        {"snake_case_name and _emphasis_", "snake_case_name and <i>emphasis</i>"},
        {"2 * 3 * 4", "2 * 3 * 4"},
        {"2 * 3 = 6 & a_b", "2 * 3 = 6 &amp; a_b"},
        {"**strong _and soft_** *", "<b>strong </b><b><i>and soft</i></b> *"},
        {"a*b*c", "a<i>b</i>c"},
        // Escapes.
        {"\\*not emphasis\\*", "*not emphasis*"},
        {"a \\_b\\_ c", "a _b_ c"},
        // Code spans hold anything, backticks too when fenced by more of them.
        {"`<tag>`", "<code>&lt;tag&gt;</code>"},
        {"``a `tick` here``", "<code>a `tick` here</code>"},
        {"`*not emphasis*`", "<code>*not emphasis*</code>"},
        // Links, with balanced parentheses in the address; the address is escaped.
        {"[the guide](https://example.org/a_(b)_c)",
         "<a href=\"https://example.org/a_(b)_c\">the guide</a>"},
        {"see [**bold** link](https://x.org) now",
         "see <a href=\"https://x.org\"><b>bold</b> link</a> now"},
        {"<https://example.org>", "<a href=\"https://example.org\">https://example.org</a>"},
        {"[x](\"onmouseover=\")", "<a href=\"&quot;onmouseover=&quot;\">x</a>"},
        // Raw HTML and images never become markup.
        {"<b onclick=\"x\">hi</b>", "&lt;b onclick=&quot;x&quot;&gt;hi&lt;/b&gt;"},
        {"an ![image](file:///etc/passwd) here", "an  here"},
        // Beginnings that would make a block of their own stay text.
        {"1. First", "1. First"},
        {"2) Second", "2) Second"},
        {"- dash", "- dash"},
        {"# hash", "# hash"},
        {"> quoted", "&gt; quoted"},
        {"***", "***"},
        {"[label]: https://example.org", "[label]: https://example.org"},
        {"    indented", "indented"},
        {"", ""},
    };
    for (const auto& [markdown, html] : cases) {
        // EXPECT lets the remaining cases run after a failure, and the markdown is printed to tell
        // which one failed.
        EXPECT_EQ(inlineMarkdownToHtml(markdown), html) << markdown;
    }
}

} // namespace

namespace {

// Every symbol the windows name has a drawing of its own, in the colour asked for, whatever the
// desktop's icon theme holds.
TEST(SymbolIcons, EverySymbolHasABundledDrawingInTheAskedColour)
{
    // These names are spelled out here; the documents' own icons are added from the catalogue
    // below, so a document added there is covered without a change to this list.
    std::vector<std::string_view> symbols{"chevron.backward",    "chevron.forward", "network",
                                          "slider.horizontal.3", "book.pages",      "info.circle"};
    for (const Document document : allCases<Document>()) {
        symbols.push_back(DocumentationDocuments::systemIcon(document));
    }
    for (const std::string_view symbol : symbols) {
        EXPECT_FALSE(symbolThemeName(symbol).empty()) << symbol;
        const QImage image = bundledSymbolIcon(symbol, QColor(200, 30, 40)).pixmap(48).toImage();
        ASSERT_FALSE(image.isNull()) << symbol;
        int inColour = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // Only fully opaque pixels count, because smoothed edges are partly transparent.
                // The comparison gives 0 or 1, which is added to the count.
                inColour += pixel.alpha() == 255 && pixel.red() == 200 && pixel.green() == 30;
            }
        }
        // An empty drawing or one in another colour stays at or near zero, so a low bound is
        // enough to tell them from a real one.
        EXPECT_GT(inColour, 20) << symbol;
    }
    EXPECT_TRUE(bundledSymbolIcon("no.such.symbol", Qt::red).isNull());
}

} // namespace
