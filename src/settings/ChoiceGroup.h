// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include <QStringList>
#include <QWidget>

class QButtonGroup;
class QRadioButton;

namespace nimbrel {

// A column (or, for a short choice, a row) of radio buttons of which one is checked. A new choice
// is reported whatever made it: a click, the arrow keys, or an assistive technology's action on the
// button.
class ChoiceGroup : public QWidget {
    Q_OBJECT

public:
    ChoiceGroup(const QString& objectName, const QString& accessibleName, const QStringList& titles,
                Qt::Orientation orientation = Qt::Vertical, QWidget* parent = nullptr);

    // Checks the button at `index` without reporting it as a choice.
    void showChoice(int index);
    int choice() const;
    QRadioButton* button(int index) const;

Q_SIGNALS:
    void chosen(int index);

private:
    void markTabStop();

    QButtonGroup* m_buttons;
};

// A ChoiceGroup over the values of `E`: the group reports and shows values, not positions.
template <typename E>
class Choices {
public:
    Choices(ChoiceGroup* group, std::vector<E> values) : m_group(group), m_values(std::move(values))
    {}

    ChoiceGroup* group() const { return m_group; }
    E value(int index) const { return m_values.at(static_cast<std::size_t>(index)); }
    void show(E value) const
    {
        for (std::size_t index = 0; index < m_values.size(); ++index) {
            if (m_values[index] == value) {
                m_group->showChoice(static_cast<int>(index));
            }
        }
    }

private:
    ChoiceGroup* m_group;
    std::vector<E> m_values;
};

} // namespace nimbrel
