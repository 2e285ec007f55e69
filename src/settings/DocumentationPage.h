// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "offlinedocs/DocumentationDocument.h"

#include <functional>
#include <vector>

#include <QWidget>

class QPushButton;

namespace nimbrel {

// The Documentation tab: an introduction and one card per offline document, all cards of one
// height. Reports only which document the user wants to read.
class DocumentationPage : public QWidget {
    Q_OBJECT

public:
    explicit DocumentationPage(std::function<void(DocumentationDocument)> onSelectDocument,
                               QWidget* parent = nullptr);

    QPushButton* card(DocumentationDocument document) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void equalizeCards();

    std::vector<QPushButton*> m_cards;
};

} // namespace nimbrel
