// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "PreviewBox.h"

#include "TextStyles.h"

#include <QHBoxLayout>
#include <QLabel>

namespace nimbrel {

namespace {

using Style = TextStyles::Style;
using Tone = TextStyles::Tone;

// Builds the sample as one inner row of labels per group and gives the box a single spoken name
// for all of it. showSample() compares the request with what it drew last, empties the sample row
// through clear(), fills it again with labels from partLabel(), then sets the hint and the name.
// The caption, the hint label and the sample row itself are made once, in the constructor.
QLabel* partLabel(const PreviewBox::Part& part)
{
    auto* label = new QLabel(part.text);
    QFont font;
    if (part.color) {
        font = TextStyles::font(Style::body, QFont::DemiBold);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText,
                         QColor(part.color->red, part.color->green, part.color->blue));
        label->setPalette(palette);
    } else {
        font = QFont(QStringLiteral("monospace"));
        font.setStyleHint(QFont::Monospace);
        font.setWeight(QFont::Medium);
    }
    font.setPointSizeF(TextStyles::font(Style::body).pointSizeF() * 1.05);
    label->setFont(font);
    return label;
}

// Deleting a layout frees its items but not the widgets they place, so inner rows are emptied
// first. For an inner row the item is the layout itself and widget() is null, which delete
// ignores.
void clear(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QLayout* inner = item->layout()) {
            clear(inner);
        }
        delete item->widget();
        delete item;
    }
}

} // namespace

PreviewBox::PreviewBox(QWidget* parent) : QFrame(parent), m_sample(new QHBoxLayout)
{
    // The style names this object because QLabel is a QFrame too: a plain QFrame rule would also
    // draw the border round each label.
    setObjectName(QStringLiteral("previewBox"));
    setStyleSheet(QStringLiteral("QFrame#previewBox { background: palette(base); border: 1px "
                                 "solid palette(mid); border-radius: 6px; }"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(8);
    row->addWidget(TextStyles::label(QStringLiteral("Preview:"), Style::caption, Tone::secondary));
    m_sample->setSpacing(8);
    row->addLayout(m_sample);
    m_hint = TextStyles::label({}, Style::caption2, Tone::secondary);
    m_hint->setObjectName(QStringLiteral("switchHint"));
    m_hint->hide();
    row->addWidget(m_hint);
    row->addStretch(1);
}

void PreviewBox::showSample(const std::vector<Group>& groups, const QString& hint)
{
    // The count matters for a new box: an empty sample without a hint equals its initial state,
    // yet the accessible name must still be set once.
    if (groups == m_shown && hint == m_hint->text() && m_sample->count() > 0) {
        return;
    }
    m_shown = groups;
    clear(m_sample);
    QStringList spoken;
    for (const Group& group : groups) {
        auto* groupRow = new QHBoxLayout;
        groupRow->setSpacing(4);
        QStringList parts;
        for (const Part& part : group) {
            groupRow->addWidget(partLabel(part));
            parts.push_back(part.text);
        }
        m_sample->addLayout(groupRow);
        // Groups {"A", "5"} and {"", "7"} with the hint "H" are spoken as "Preview: A 5, 7, H"; a
        // group without any text is dropped below, so it leaves no stray comma.
        spoken.push_back(parts.join(QLatin1Char(' ')).trimmed());
    }
    spoken.removeAll(QString());
    m_hint->setText(hint);
    m_hint->setVisible(!hint.isEmpty());
    if (!hint.isEmpty()) {
        spoken.push_back(hint);
    }
    setAccessibleName(QStringLiteral("Preview: ") + spoken.join(QStringLiteral(", ")));
}

} // namespace nimbrel
