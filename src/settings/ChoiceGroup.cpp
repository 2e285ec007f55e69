// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChoiceGroup.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace nimbrel {

ChoiceGroup::ChoiceGroup(const QString& objectName, const QString& accessibleName,
                         const QStringList& titles, Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent), m_buttons(new QButtonGroup(this))
{
    setObjectName(objectName);
    setAccessibleName(accessibleName);
    QBoxLayout* layout = orientation == Qt::Vertical
                             ? static_cast<QBoxLayout*>(new QVBoxLayout(this))
                             : new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(orientation == Qt::Vertical ? 4 : 20);
    for (int index = 0; index < titles.size(); ++index) {
        auto* button = new QRadioButton(titles[index]);
        m_buttons->addButton(button, index);
        layout->addWidget(button);
    }
    if (orientation == Qt::Horizontal) {
        layout->addStretch(1);
    }
    // Not `clicked`: an assistive technology's "Toggle" and a programmatic check change the state
    // without a click, and must count as a choice all the same.
    connect(m_buttons, &QButtonGroup::idToggled, this, [this](int index, bool checked) {
        if (checked) {
            markTabStop();
            Q_EMIT chosen(index);
        }
    });
}

void ChoiceGroup::markTabStop()
{
    // Tab stops at the checked button only, and the arrow keys move within the group, as in
    // every desktop's radio groups.
    for (QAbstractButton* button : m_buttons->buttons()) {
        button->setFocusPolicy(button->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
    }
}

void ChoiceGroup::showChoice(int index)
{
    if (QAbstractButton* button = m_buttons->button(index); button && !button->isChecked()) {
        const QSignalBlocker blocker(m_buttons);
        button->setChecked(true);
        markTabStop();
    }
}

int ChoiceGroup::choice() const
{
    return m_buttons->checkedId();
}

QRadioButton* ChoiceGroup::button(int index) const
{
    return static_cast<QRadioButton*>(m_buttons->button(index));
}

} // namespace nimbrel
