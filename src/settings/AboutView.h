// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "offlinedocs/DocumentationDocument.h"

#include <functional>

#include <QScrollArea>

namespace nimbrel {

// The About tab: logo, name, version and build, what Nimbrel is, who made it, links to the four
// offline documents and the copyright. Reports only which document the user wants to read.
class AboutView : public QScrollArea {
    Q_OBJECT

public:
    explicit AboutView(std::function<void(DocumentationDocument)> onSelectDocument,
                       QWidget* parent = nullptr);

private:
    std::function<void(DocumentationDocument)> m_onSelectDocument;
};

} // namespace nimbrel
