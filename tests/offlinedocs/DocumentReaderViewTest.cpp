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
    explicit FolderBundle(std::filesystem::path root) : m_root(std::move(root)) {}
    std::optional<std::filesystem::path> resourceURL() const override { return m_root; }
    std::filesystem::path bundleURL() const override { return m_root / "bin"; }

private:
    std::filesystem::path m_root;
};

class DocumentReaderViewTest : public ::testing::Test {
protected:
    std::unique_ptr<DocumentReaderView> open(Document document, const std::string& text)
    {
        const auto file =
            root.path() / "Documentation" / DocumentationDocuments::filename(document);
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
        return std::make_unique<DocumentReaderView>(
            document, [this] { ++closes; }, bundle,
            [this](const std::string& url) { opened.push_back(url); });
    }

    // The labels of the block column, in order, by their text.
    static std::vector<QLabel*> labels(const DocumentReaderView& view)
    {
        const auto found = view.blockColumn()->findChildren<QLabel*>();
        return {found.begin(), found.end()};
    }

    static QLabel* labelWith(const DocumentReaderView& view, const QString& text)
    {
        for (QLabel* label : labels(view)) {
            if (label->text() == text) {
                return label;
            }
        }
        return nullptr;
    }

    TemporaryDirectory root;
    FolderBundle bundle{root.path()};
    int closes = 0;
    std::vector<std::string> opened;
};

TEST_F(DocumentReaderViewTest, TablesAndCodeAreVerbatimAndScrollSideways)
{
    const std::string wide(300, 'x');
    auto view = open(Document::usageGuide, "| Mode | What |\n|---|---|\n| **both** | `x` |\n\n"
                                           "```\n    indented **not bold**\n" +
                                               wide + "\n```\n");
    QLabel* header = labelWith(*view, QStringLiteral("| Mode | What |"));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->font().weight(), QFont::DemiBold);
    QLabel* row = labelWith(*view, QStringLiteral("| **both** | `x` |"));
    ASSERT_NE(row, nullptr) << "rows are shown as written, pipes and markers included";
    EXPECT_EQ(row->font().weight(), QFont::Normal);
    EXPECT_EQ(labelWith(*view, QStringLiteral("|---|---|")), nullptr);

    QLabel* code = labelWith(*view, QString::fromStdString("    indented **not bold**\n" + wide));
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->textFormat(), Qt::PlainText);
    view->resize(500, 560);
    view->show();
    auto* sideways = qobject_cast<QScrollArea*>(code->parentWidget()->parentWidget());
    ASSERT_NE(sideways, nullptr);
    EXPECT_GT(code->sizeHint().width(), sideways->viewport()->width())
        << "the long line scrolls instead of widening the window";
    EXPECT_LE(view->width(), 500);
}

TEST_F(DocumentReaderViewTest, InlineMarkdownInStyledText)
{
    auto view = open(Document::usageGuide,
                     "Some **bold** and *soft* `code` [site](https://example.org) <b>raw</b>\n\n"
                     "> quoted\n");
    const auto all = labels(*view);
    ASSERT_GE(all.size(), 2U);
    EXPECT_EQ(all[0]->text(),
              QStringLiteral("Some <b>bold</b> and <i>soft</i> <code>code</code> <a "
                             "href=\"https://example.org\">site</a> &lt;b&gt;raw&lt;/b&gt;"));
    EXPECT_TRUE(all[0]->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_TRUE(all[1]->font().italic());
}

TEST_F(DocumentReaderViewTest, OnlyWebAndMailLinksLeaveTheReader)
{
    auto view =
        open(Document::usageGuide, "[a](https://a.example) [b](file:///etc/passwd) "
                                   "[c](mailto:x@y.z) [d](javascript:alert(1)) [e](/tmp/x)");
    QLabel* paragraph = labels(*view).front();
    for (const char* link : {"https://a.example", "file:///etc/passwd", "mailto:x@y.z",
                             "javascript:alert(1", "/tmp/x", "HTTP://A.EXAMPLE"}) {
        Q_EMIT paragraph->linkActivated(QString::fromLatin1(link));
    }
    EXPECT_EQ(opened,
              (std::vector<std::string>{"https://a.example", "mailto:x@y.z", "HTTP://A.EXAMPLE"}));
}

TEST_F(DocumentReaderViewTest, AMissingDocumentShowsTheLoadersText)
{
    // Nothing written: the loader's fallback, a heading with a divider and two paragraphs.
    const auto elsewhere = std::filesystem::current_path();
    std::filesystem::current_path(root.path());
    DocumentReaderView view(
        Document::privacyPolicy, [] {}, bundle);
    std::filesystem::current_path(elsewhere);
    const auto all = labels(view);
    ASSERT_EQ(all.size(), 3U);
    EXPECT_EQ(all[0]->text(), QStringLiteral("Privacy Policy"));
    EXPECT_EQ(all[1]->text(), QStringLiteral("<i>Documentation resource not found.</i>"));
    EXPECT_FALSE(view.blockColumn()->findChildren<QFrame*>().isEmpty());
}

TEST_F(DocumentReaderViewTest, BackClosesOnceAndAnEmptyDocumentShowsNoBlocks)
{
    auto view = open(Document::termsAndConditions, "");
    EXPECT_TRUE(labels(*view).empty());
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("documentTitle"))->text(),
              QStringLiteral("Terms and Conditions"));
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("offlineBadge"))->text(),
              QStringLiteral("Offline"));
    EXPECT_EQ(view->backButton()->text(), QStringLiteral("Documentation"));
    view->backButton()->click();
    EXPECT_EQ(closes, 1);
}

TEST(InlineMarkdown, UnmatchedMarkersStayAndEverythingIsEscaped)
{
    EXPECT_EQ(inlineMarkdownToHtml("2 * 3 = 6 & a_b"), "2 * 3 = 6 &amp; a_b");
    EXPECT_EQ(inlineMarkdownToHtml("**strong _and soft_** *"), "<b>strong <i>and soft</i></b> *");
    EXPECT_EQ(inlineMarkdownToHtml("[x](\"onmouseover=\")"),
              "<a href=\"&quot;onmouseover=&quot;\">x</a>");
    EXPECT_EQ(inlineMarkdownToHtml("`<tag>`"), "<code>&lt;tag&gt;</code>");
}

} // namespace

namespace {

// Every symbol the windows name has a drawing of its own, in the colour asked for, whatever the
// desktop's icon theme holds.
TEST(SymbolIcons, EverySymbolHasABundledDrawingInTheAskedColour)
{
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
                inColour += pixel.alpha() == 255 && pixel.red() == 200 && pixel.green() == 30;
            }
        }
        EXPECT_GT(inColour, 20) << symbol;
    }
    EXPECT_TRUE(bundledSymbolIcon("no.such.symbol", Qt::red).isNull());
}

} // namespace
