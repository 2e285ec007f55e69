// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "menubar/MenuBarAppearance.h"

#include <optional>
#include <vector>

#include <QFrame>

class QHBoxLayout;
class QLabel;

namespace nimbrel {

// "Preview:" and a sample title in a rounded box, as the panel would draw it, with an optional
// hint after it. Screen readers hear the sample as the box's name.
class PreviewBox : public QFrame {
    Q_OBJECT

public:
    // An arrow or label in a direction's colour, or (without a colour) a speed.
    struct Part {
        QString text;
        std::optional<RgbColor> color;

        friend bool operator==(const Part&, const Part&) = default;
    };
    // Parts that sit close together; groups are set apart like the panel's fields.
    using Group = std::vector<Part>;

    explicit PreviewBox(QWidget* parent = nullptr);

    void showSample(const std::vector<Group>& groups, const QString& hint = {});
    QLabel* hint() const { return m_hint; }

private:
    QHBoxLayout* m_sample;
    QLabel* m_hint;
    // What shows now: the box is redrawn only when the sample changes.
    std::vector<Group> m_shown;
};

} // namespace nimbrel
