// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "DocumentReaderView.h"

#include "DocumentationLoader.h"
#include "InlineMarkdown.h"
#include "SymbolIcons.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QUrl>
#include <QVBoxLayout>

namespace nimbrel {

namespace {

// The desktop's text styles relative to its body font.
constexpr double titleScale = 1.7;
constexpr double title2Scale = 1.3;
constexpr double title3Scale = 1.15;
constexpr double subheadlineScale = 0.9;
// Used for the badge, and through monospaced() for code and table rows.
constexpr double captionScale = 0.85;

QString qt(const std::string& text)
{
    return QString::fromStdString(text);
}

QFrame* divider()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// The base must be sized in points, since pointSizeF() is -1 for a font set in pixels. A 10-point
// base at titleScale gives 17 points.
QFont scaledFont(const QFont& base, double scale, int weight)
{
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * scale);
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

QFont monospaced(const QFont& base)
{
    QFont font(QStringLiteral("monospace"));
    // The hint lets Qt choose another fixed-width font where no family called "monospace" exists.
    font.setStyleHint(QFont::Monospace);
    font.setPointSizeF(base.pointSizeF() * captionScale);
    return font;
}

// Extra space above and below a block.
QWidget* spaced(QWidget* content, int above, int below)
{
    // Without extra space no holder is needed. Otherwise the layout makes the holder the content's
    // parent, so deleting the holder deletes both.
    if (above == 0 && below == 0) {
        return content;
    }
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, above, 0, below);
    layout->setSpacing(0);
    layout->addWidget(content);
    return holder;
}

} // namespace

// The document's text is loaded once, here, and kept: later rebuilds parse the stored text again
// without going back to the bundle. An empty openLink is replaced by the desktop's own URL
// handler, so linkActivated can call m_openLink without testing it.
DocumentReaderView::DocumentReaderView(DocumentationDocument document,
                                       std::function<void()> onClose, const ResourceBundle& bundle,
                                       LinkOpener openLink, QWidget* parent)
    : QWidget(parent), m_document(document), m_onClose(std::move(onClose)),
      m_openLink(openLink ? std::move(openLink) : LinkOpener([](const std::string& url) {
          QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
      })),
      m_documentContent(DocumentationLoader::loadDocument(document, bundle))
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makeHeader());
    layout->addWidget(divider());

    auto* scroll = new QScrollArea;
    // The column follows the width of the viewport, which makes the word-wrapped labels wrap
    // instead of running out sideways.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_blockColumn = new QWidget;
    m_blocks = new QVBoxLayout(m_blockColumn);
    m_blocks->setContentsMargins(24, 24, 24, 24);
    m_blocks->setSpacing(14);
    scroll->setWidget(m_blockColumn);
    // The stretch gives the scroll area all the height that the header and divider leave.
    layout->addWidget(scroll, 1);
    // Needs m_blocks, so it comes after the column has been set up.
    rebuild();

    // The ways back of a desktop's browsers and file managers; Escape too, as in a dialog.
    for (const QKeySequence& keys :
         {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::ALT | Qt::Key_Left),
          QKeySequence(Qt::Key_Backspace)}) {
        auto* shortcut = new QShortcut(keys, this, [this] {
            if (m_onClose) {
                m_onClose();
            }
        });
        // The keys work only while the focus is in this view or one of its children, so Backspace
        // keeps its meaning in the rest of the window.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    }
}

QWidget* DocumentReaderView::makeHeader()
{
    auto* header = new QWidget;
    header->setAutoFillBackground(true);
    QPalette palette = header->palette();
    QColor shade = palette.color(QPalette::Base);
    // Half-transparent, so the header is a light tint over the view's background. It is stored
    // under the Window role because that is the role the automatic background fill paints with.
    shade.setAlphaF(0.5);
    palette.setColor(QPalette::Window, shade);
    header->setPalette(palette);

    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(12);

    // The palette is reached through this-> because the local variable above hides the member
    // function.
    m_backButton =
        new QPushButton(symbolIcon("chevron.backward", this->palette().color(QPalette::ButtonText)),
                        QStringLiteral("Documentation"));
    m_backButton->setFont(scaledFont(font(), subheadlineScale, QFont::Normal));
    connect(m_backButton, &QPushButton::clicked, this, [this] {
        if (m_onClose) {
            m_onClose();
        }
    });
    row->addWidget(m_backButton);
    // This stretch and the one after the title share the free width equally, which keeps icon and
    // title midway between the button and the badge.
    row->addStretch(1);

    auto* icon = new QLabel;
    const int iconSize = QFontMetrics(font()).height();
    icon->setPixmap(symbolIcon(DocumentationDocuments::systemIcon(m_document),
                               this->palette().color(QPalette::Highlight))
                        .pixmap(iconSize));
    auto* title = new QLabel(qt(std::string(DocumentationDocuments::title(m_document))));
    title->setObjectName(QStringLiteral("documentTitle"));
    title->setFont(scaledFont(font(), 1.0, QFont::Medium));
    row->addWidget(icon);
    // A spacer of 6 - 12 = -6 offsets part of the row's own spacing, to set the icon closer to its
    // title than the other items are to each other.
    row->addSpacing(6 - row->spacing());
    row->addWidget(title);
    row->addStretch(1);

    auto* badge = new QLabel(QStringLiteral("Offline"));
    badge->setObjectName(QStringLiteral("offlineBadge"));
    badge->setFont(scaledFont(font(), captionScale, QFont::Normal));
    badge->setForegroundRole(QPalette::PlaceholderText);
    badge->setContentsMargins(6, 2, 6, 2);
    badge->setStyleSheet(
        QStringLiteral("QLabel { background: palette(base); border-radius: 8px; }"));
    row->addWidget(badge);
    return header;
}

// Throws away the widgets of all blocks and makes new ones from the stored text; the constructor
// and changeEvent both use it.
void DocumentReaderView::rebuild()
{
    // takeAt hands the item over to the caller but does not delete its widget, so both are deleted
    // here. The closing stretch has no widget, and deleting null does nothing.
    while (QLayoutItem* item = m_blocks->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const MarkdownBlock& block : parseMarkdownBlocks(m_documentContent)) {
        m_blocks->addWidget(makeBlock(block));
    }
    // Keeps a short document at the top instead of spreading its blocks over the height of the
    // viewport.
    m_blocks->addStretch(1);
}

void DocumentReaderView::changeEvent(QEvent* event)
{
    // Colours and fonts follow the desktop's theme.
    if (m_blocks &&
        (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)) {
        // The labels hold scaled copies of the font made when they were built, so they would keep
        // the old size if they were not made anew.
        rebuild();
    }
    QWidget::changeEvent(event);
}

QLabel* DocumentReaderView::styledText(const std::string& text, double scale, int weight,
                                       bool secondary)
{
    // The text is converted from inline Markdown to HTML first, and the format is then fixed as
    // rich text so that Qt does not have to guess it.
    auto* label = new QLabel(qt(inlineMarkdownToHtml(text)));
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse |
                                   Qt::LinksAccessibleByKeyboard);
    // With this on, QLabel would open links itself and not emit linkActivated, bypassing both the
    // isOpenableLink test and the caller's opener.
    label->setOpenExternalLinks(false);
    label->setFont(scaledFont(font(), scale, weight));
    if (secondary) {
        label->setForegroundRole(QPalette::PlaceholderText);
    }
    connect(label, &QLabel::linkActivated, this, &DocumentReaderView::linkActivated);
    return label;
}

// Wraps content in a bordered frame that scrolls sideways only. Content must be complete when it
// is passed in, because the height is measured once here and then fixed.
QWidget* DocumentReaderView::boxed(QWidget* content)
{
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("sidewaysScroll"));
    scroll->setWidget(content);
    // Keeps the content at its natural width; resized to the viewport, long lines would be cut off
    // instead of scrolled.
    scroll->setWidgetResizable(false);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    // The margins have to be set before the size is taken, or the fixed height would be 10 + 10 =
    // 20 pixels short.
    content->setContentsMargins(10, 10, 10, 10);
    content->adjustSize();
    // As tall as the content plus room for the sideways scroll bar, which long lines need.
    scroll->setFixedHeight(content->sizeHint().height() +
                           scroll->horizontalScrollBar()->sizeHint().height());
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("codeBox"));
    // The rule selects by object name because QLabel and QScrollArea derive from QFrame: a plain
    // QFrame rule would draw the border around them too.
    box->setStyleSheet(QStringLiteral(
        "QFrame#codeBox { background: palette(base); border: 1px solid palette(mid); "
        "border-radius: 6px; }"));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    return box;
}

// Returns a new widget without a parent; rebuild() adds it to the column, which then owns it.
QWidget* DocumentReaderView::makeBlock(const MarkdownBlock& block)
{
    using Case = BlockType::Case;
    const BlockType& type = block.type;
    switch (type.kind) {
    case Case::h1: {
        auto* stack = new QWidget;
        auto* layout = new QVBoxLayout(stack);
        layout->setContentsMargins(0, 4, 0, 6);
        layout->setSpacing(6);
        layout->addWidget(styledText(type.text, titleScale, QFont::Bold, false));
        layout->addWidget(divider());
        return stack;
    }
    case Case::h2:
        // The extra space adds to the column's spacing of 14: after a paragraph an h2 stands 14 +
        // 10 = 24 pixels below it and 2 + 14 = 16 above the next, so a heading sits closer to the
        // text it introduces.
        return spaced(styledText(type.text, title2Scale, QFont::Bold, false), 10, 2);
    case Case::h3:
        return spaced(styledText(type.text, title3Scale, QFont::DemiBold, false), 6, 0);
    case Case::h4:
        return spaced(styledText(type.text, 1.0, QFont::Bold, false), 4, 0);
    case Case::paragraph:
        return styledText(type.text, 1.0, QFont::Normal, false);
    case Case::codeBlock: {
        // Verbatim: plain text, indentation kept, long lines scroll sideways.
        auto* code = new QLabel(qt(type.text));
        code->setObjectName(QStringLiteral("codeText"));
        // Characters such as < and & show as written instead of being read as markup.
        code->setTextFormat(Qt::PlainText);
        code->setFont(monospaced(font()));
        code->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return boxed(code);
    }
    case Case::table: {
        auto* rows = new QWidget;
        auto* layout = new QVBoxLayout(rows);
        layout->setSpacing(4);
        // Each row is a single line of text, not split into cells, so columns line up only as far
        // as the row strings are padded alike; the fixed-width font preserves that. Row 0 is taken
        // as the heading, and the others get a weaker colour.
        for (std::size_t i = 0; i < type.rows.size(); ++i) {
            auto* row = new QLabel(qt(type.rows[i]));
            row->setTextFormat(Qt::PlainText);
            QFont rowFont = monospaced(font());
            rowFont.setWeight(i == 0 ? QFont::DemiBold : QFont::Normal);
            row->setFont(rowFont);
            row->setTextInteractionFlags(Qt::TextSelectableByMouse);
            if (i > 0) {
                row->setForegroundRole(QPalette::PlaceholderText);
            }
            layout->addWidget(row);
        }
        return boxed(rows);
    }
    case Case::quote: {
        auto* row = new QWidget;
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 4, 0, 4);
        layout->setSpacing(10);
        auto* bar = new QFrame;
        // Only the width is fixed, so the bar grows with the height of the quoted text beside it.
        bar->setFixedWidth(3);
        bar->setAutoFillBackground(true);
        bar->setBackgroundRole(QPalette::Highlight);
        QLabel* text = styledText(type.text, subheadlineScale, QFont::Normal, true);
        // Starts from the label's own font, to keep the scaled size and weight that styledText
        // gave it.
        QFont italic = text->font();
        italic.setItalic(true);
        text->setFont(italic);
        layout->addWidget(bar);
        layout->addWidget(text, 1);
        return row;
    }
    case Case::divider:
        return spaced(divider(), 4, 4);
    }
    // Reached only for a kind that no case handles; an empty widget means rebuild() never has to
    // deal with null.
    return new QWidget;
}

void DocumentReaderView::linkActivated(const QString& url)
{
    const std::string link = url.toStdString();
    // A link that fails the test is dropped silently. The test applies to a caller's own opener as
    // much as to the default one.
    if (isOpenableLink(link)) {
        m_openLink(link);
    }
}

} // namespace nimbrel
