// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DocumentationDocument.h"
#include "MarkdownBlock.h"
#include "ResourceBundle.h"

#include <functional>
#include <string>

#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace nimbrel {

// One offline document in the settings window: a header bar with the way back, the document's
// icon and title and an "Offline" badge, then the blocks of the document in a scroll area, their
// text selectable. The text is read once, when the reader is made.
class DocumentReaderView : public QWidget {
    Q_OBJECT

public:
    // Opens a link the user clicked; only web and mail links ever get here.
    using LinkOpener = std::function<void(const std::string& url)>;

    DocumentReaderView(DocumentationDocument document, std::function<void()> onClose,
                       const ResourceBundle& bundle = SystemResourceBundle::main(),
                       LinkOpener openLink = {}, QWidget* parent = nullptr);

    DocumentationDocument document() const { return m_document; }
    const std::string& documentContent() const { return m_documentContent; }
    QPushButton* backButton() const { return m_backButton; }
    // The column that holds one widget per block.
    QWidget* blockColumn() const { return m_blockColumn; }

    // Parses the text again and lays the blocks out afresh.
    void rebuild();

protected:
    void changeEvent(QEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* makeBlock(const MarkdownBlock& block);
    QLabel* styledText(const std::string& text, double scale, int weight, bool secondary);
    QWidget* boxed(QWidget* content);
    void linkActivated(const QString& url);

    const DocumentationDocument m_document;
    std::function<void()> m_onClose;
    LinkOpener m_openLink;
    const std::string m_documentContent;
    QPushButton* m_backButton = nullptr;
    QWidget* m_blockColumn = nullptr;
    QVBoxLayout* m_blocks = nullptr;
};

} // namespace nimbrel
