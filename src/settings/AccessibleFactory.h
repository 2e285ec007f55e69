// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAccessible>
#include <QString>

namespace nimbrel {

// Makes assistive technologies see every `Widget` through `Interface` (constructed from the
// widget) instead of Qt's default for its base class. Installs the factory once per type.
template <typename Widget, typename Interface>
void useAccessibleInterface()
{
    static const bool installed = [] {
        QAccessible::installFactory(
            [](const QString& className, QObject* object) -> QAccessibleInterface* {
                if (className == QLatin1String(Widget::staticMetaObject.className())) {
                    if (auto* widget = qobject_cast<Widget*>(object)) {
                        return new Interface(widget);
                    }
                }
                return nullptr;
            });
        return true;
    }();
    (void)installed;
}

} // namespace nimbrel
