// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "AboutView.h"

#include "TextStyles.h"
#include "base/BuildInfo.h"
#include "base/PlatformTexts.h"
#include "preferences/AppConfiguration.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace nimbrel {

namespace {

using Style = TextStyles::Style;
using Tone = TextStyles::Tone;

} // namespace

// Builds the whole page once: a column from the logo down to the legal lines, which becomes the
// scroll area's widget at the end. The texts are read here and not refreshed later. Afterwards, a
// click on a link passes that link's document to the callback stored in m_onSelectDocument.
AboutView::AboutView(std::function<void(DocumentationDocument)> onSelectDocument, QWidget* parent)
    : QScrollArea(parent), m_onSelectDocument(std::move(onSelectDocument))
{
    setObjectName(QStringLiteral("aboutView"));
    // Lets the page grow to the viewport's size. Otherwise it would stay at its size hint, and the
    // stretches at its two ends would have no spare height to share.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto* page = new QWidget;
    auto* stack = new QVBoxLayout(page);
    stack->setContentsMargins(20, 0, 20, 0);
    stack->setSpacing(18);
    // Shares the spare height equally with the stretch at the end, which centres the content
    // vertically. When no height is spare, the fixed 12 pixels beside each stretch remain.
    stack->addStretch(1);
    stack->addSpacing(12);

    auto* logo = new QLabel;
    logo->setObjectName(QStringLiteral("aboutLogo"));
    logo->setFixedSize(80, 80);
    const QImage image = applicationLogo();
    // Without an image the label stays empty, but its fixed size still reserves the 80 by 80
    // square.
    if (!image.isNull()) {
        logo->setPixmap(roundedPixmap(image, 80, 16));
    }
    auto* shadow = new QGraphicsDropShadowEffect(logo);
    shadow->setColor(QColor(0, 0, 0, 46));
    shadow->setBlurRadius(12);
    shadow->setOffset(0, 3);
    logo->setGraphicsEffect(shadow);
    stack->addWidget(logo, 0, Qt::AlignHCenter);

    // Returns the label it was given, so a call can wrap the creation and still yield the pointer
    // for later changes.
    const auto centred = [](QLabel* label) {
        label->setAlignment(Qt::AlignHCenter);
        return label;
    };
    auto* names = new QVBoxLayout;
    names->setSpacing(4);
    names->addWidget(
        centred(TextStyles::label(toQString(AppConfiguration::appName), Style::title2)));
    names->addWidget(centred(
        TextStyles::label(QStringLiteral("(%1)").arg(toQString(AppConfiguration::shortName)),
                          Style::subheadline, Tone::secondary)));
    names->addSpacing(2);
    // One arg() call with both values fills the placeholders in a single pass, so a percent sign
    // inside the version text is not taken for a placeholder.
    auto* version = centred(TextStyles::label(
        QStringLiteral("Version %1 (Build %2)")
            .arg(QString::fromStdString(AppConfiguration::Version::versionString()),
                 QString::fromStdString(AppConfiguration::Version::buildNumber())),
        Style::caption, Tone::secondary));
    version->setObjectName(QStringLiteral("aboutVersion"));
    names->addWidget(version);
    stack->addLayout(names);

    auto* maker = new QVBoxLayout;
    maker->setSpacing(6);
    maker->addWidget(centred(TextStyles::label(QStringLiteral("Designed and engineered by %1")
                                                   .arg(toQString(AppConfiguration::organization)),
                                               Style::subheadline, Tone::primary, QFont::Medium)));
    auto* description = centred(TextStyles::label(toQString(PlatformTexts::aboutDescription),
                                                  Style::caption, Tone::secondary));
    description->setContentsMargins(24, 0, 24, 0);
    maker->addWidget(description);
    stack->addLayout(maker);

    // The wrapper's margins add to the page's own: 20 + 40 leaves 60 pixels on each side of the
    // line.
    auto* divider = new QWidget;
    auto* dividerRow = new QHBoxLayout(divider);
    dividerRow->setContentsMargins(40, 0, 40, 0);
    dividerRow->addWidget(TextStyles::divider());
    stack->addWidget(divider);

    const auto link = [this](const QString& title, DocumentationDocument document) {
        // A lone '&' would mark a keyboard mnemonic.
        auto* button = TextStyles::linkButton(
            QString(title).replace(QLatin1Char('&'), QStringLiteral("&&")), Style::caption);
        // The document is captured by value because the click comes long after this call has
        // returned. With the view as context, the connection ends when the view is destroyed.
        connect(button, &QPushButton::clicked, this, [this, document] {
            // Calling an empty std::function would throw, so without a callback a click does
            // nothing.
            if (m_onSelectDocument) {
                m_onSelectDocument(document);
            }
        });
        return button;
    };
    const auto linkRow = [&](QPushButton* first, QPushButton* second) {
        auto* row = new QHBoxLayout;
        row->setSpacing(16);
        row->addStretch(1);
        row->addWidget(first);
        row->addWidget(TextStyles::label(QStringLiteral("•"), Style::caption2, Tone::secondary));
        row->addWidget(second);
        row->addStretch(1);
        return row;
    };
    auto* links = new QVBoxLayout;
    links->setSpacing(8);
    links->addLayout(linkRow(
        link(QStringLiteral("Terms & Conditions"), DocumentationDocument::termsAndConditions),
        link(QStringLiteral("Privacy Policy"), DocumentationDocument::privacyPolicy)));
    links->addLayout(
        linkRow(link(QStringLiteral("Setup Guide"), DocumentationDocument::setupGuide),
                link(QStringLiteral("Usage Guide"), DocumentationDocument::usageGuide)));
    stack->addLayout(links);

    auto* legal = new QVBoxLayout;
    legal->setSpacing(2);
    legal->addWidget(
        centred(TextStyles::label(QString::fromStdString(AppConfiguration::Version::copyright()),
                                  Style::caption2, Tone::secondary)));
    // Scales the alpha the secondary colour already has instead of replacing it: an alpha of 0.5
    // would become 0.4.
    QColor faint = TextStyles::color(Tone::secondary);
    faint.setAlphaF(faint.alphaF() * 0.8F);
    auto* platform = centred(TextStyles::label(
        QString::fromStdString(BuildInfo::current().architecture.value_or("unknown")) +
            toQString(PlatformTexts::systemRequirementsSuffix),
        Style::caption2, Tone::secondary));
    // Changes a copy of the label's palette, so its other colours stay as they were.
    QPalette palette = platform->palette();
    palette.setColor(QPalette::WindowText, faint);
    platform->setPalette(palette);
    legal->addWidget(platform);
    legal->addSpacing(16);
    stack->addLayout(legal);
    stack->addSpacing(12);
    stack->addStretch(1);
    // Comes last because QScrollArea needs the page's layout in place before it takes the page. It
    // also takes ownership of the page, which had no parent until now.
    setWidget(page);
}

} // namespace nimbrel
