// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "DocumentationPage.h"

#include "TextStyles.h"
#include "offlinedocs/SymbolIcons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace nimbrel {

namespace {

using Style = TextStyles::Style;
using Tone = TextStyles::Tone;

// Builds a column of clickable cards, one per document, under a short introduction, and passes the
// document of a clicked card to the callback given at construction. The constructor makes the
// cards and keeps them in m_cards; equalizeCards() then gives them one fixed height, at
// construction and again on each resize. The object name built here ties a card to its document:
// makeCard() sets it on the button, and card() searches the page's children for it.
QString cardName(DocumentationDocument document)
{
    return QStringLiteral("document-") + toQString(rawValue(document));
}

QPushButton* makeCard(DocumentationDocument document)
{
    auto* button = new QPushButton;
    button->setObjectName(cardName(document));
    const QString title = toQString(DocumentationDocuments::title(document));
    const QString subtitle = toQString(DocumentationDocuments::subtitle(document));
    // The card's texts are labels inside it: a screen reader needs them on the button itself.
    button->setAccessibleName(title);
    button->setAccessibleDescription(subtitle);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: palette(base); border: 1px solid palette(mid); "
                       "border-radius: 8px; text-align: left; }"
                       "QPushButton:focus { border: 2px solid palette(highlight); }"));
    // A push button takes its size hint from its own text and icon, not from a layout placed
    // inside it, which is why equalizeCards() asks this layout for the height.
    auto* row = new QHBoxLayout(button);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(12);
    auto* icon = new QLabel;
    icon->setPixmap(
        symbolIcon(DocumentationDocuments::systemIcon(document), TextStyles::color(Tone::accent))
            .pixmap(20));
    icon->setFixedWidth(24);
    row->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* titleLabel = TextStyles::label(title, Style::subheadline, Tone::primary, QFont::Medium);
    titleLabel->setWordWrap(false);
    texts->addWidget(titleLabel);
    texts->addWidget(TextStyles::label(subtitle, Style::caption2, Tone::secondary));
    row->addLayout(texts, 1);
    auto* chevron = new QLabel;
    chevron->setPixmap(
        symbolIcon("chevron.forward", TextStyles::color(Tone::secondary)).pixmap(12));
    row->addWidget(chevron);
    // The labels must not take the clicks meant for the card.
    for (QLabel* label : button->findChildren<QLabel*>()) {
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    return button;
}

} // namespace

DocumentationPage::DocumentationPage(std::function<void(DocumentationDocument)> onSelectDocument,
                                     QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("documentationPage"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(20, 20, 20, 20);
    stack->setSpacing(14);
    auto* intro = new QVBoxLayout;
    intro->setSpacing(4);
    intro->addWidget(TextStyles::label(QStringLiteral("Offline Documentation"), Style::headline));
    intro->addWidget(TextStyles::label(
        QStringLiteral("All guides and legal disclosures are bundled locally and fully "
                       "accessible without an internet connection."),
        Style::caption, Tone::secondary));
    stack->addLayout(intro);

    auto* cards = new QVBoxLayout;
    cards->setSpacing(8);
    for (const DocumentationDocument document : allCases<DocumentationDocument>()) {
        QPushButton* card = makeCard(document);
        // Each connection keeps its own copy of the callback, so it outlives the constructor's
        // parameter. The callback must not be empty: calling an empty std::function throws.
        connect(card, &QPushButton::clicked, this,
                [onSelectDocument, document] { onSelectDocument(document); });
        m_cards.push_back(card);
        cards->addWidget(card);
    }
    // `cards` had no parent widget until now, so this step makes the cards children of the page.
    // card() can find them from here on.
    stack->addLayout(cards);
    stack->addStretch(1);
    equalizeCards();
}

void DocumentationPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Qt lays out the page's children before it delivers the resize event, so the cards already
    // have their new width when it is read.
    equalizeCards();
}

void DocumentationPage::equalizeCards()
{
    // One height for all, the tallest any card's texts need at this width (a narrow window wraps
    // a long subtitle), so that the column reads as one list.
    const int width = m_cards.front()->width();
    // Two passes, since the tallest card may come last: needs of 48, 64 and 48 give 64 to all
    // three.
    int height = 0;
    for (QPushButton* card : m_cards) {
        QLayout* layout = card->layout();
        height = std::max(height, layout->hasHeightForWidth() && width > 0
                                      ? layout->heightForWidth(width)
                                      : layout->sizeHint().height());
    }
    for (QPushButton* card : m_cards) {
        // Qt ignores a fixed height that is already set, so a further resize at the same width
        // changes nothing more.
        card->setFixedHeight(height);
    }
}

// Returns null when no child carries the document's name.
QPushButton* DocumentationPage::card(DocumentationDocument document) const
{
    return findChild<QPushButton*>(cardName(document));
}

} // namespace nimbrel
