// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>

namespace nimbrel {

// A line of text whose changes a screen reader should announce without the user going there: a
// status line, or an error. Assistive technologies see it as a status bar or an alert, and hear
// each new text as a name change.
class AnnouncedLabel : public QLabel {
    Q_OBJECT

public:
    enum class Kind { status, alert };

    explicit AnnouncedLabel(Kind kind, QWidget* parent = nullptr);

    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

} // namespace nimbrel
