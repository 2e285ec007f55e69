// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "AnnouncedLabel.h"

#include "AccessibleFactory.h"

#include <QAccessibleWidget>

namespace nimbrel {

namespace {

// Tells assistive technologies what an AnnouncedLabel is and what it says. The label's constructor
// installs this interface for its type; the role follows from the label's kind, and the name falls
// back to the visible text.
class AnnouncedLabelAccessible : public QAccessibleWidget {
public:
    explicit AnnouncedLabelAccessible(AnnouncedLabel* label)
        : QAccessibleWidget(label, label->kind() == AnnouncedLabel::Kind::alert
                                       ? QAccessible::AlertMessage
                                       : QAccessible::StatusBar)
    {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name) {
            // An accessible name set on the widget takes precedence over the visible text.
            const QString name = widget()->accessibleName();
            return name.isEmpty() ? static_cast<const QLabel*>(widget())->text() : name;
        }
        return QAccessibleWidget::text(kind);
    }
};

} // namespace

AnnouncedLabel::AnnouncedLabel(Kind kind, QWidget* parent) : QLabel(parent), m_kind(kind)
{
    useAccessibleInterface<AnnouncedLabel, AnnouncedLabelAccessible>();
    // Markup in a message is shown literally instead of being interpreted.
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
}

} // namespace nimbrel
