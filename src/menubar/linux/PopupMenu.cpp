// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "PopupMenu.h"

#include <QAction>
#include <QKeySequence>
#include <QTimer>

namespace nimbrel {

// Builds a fresh QMenu from the model in one pass, in the model's order, and hands it to the
// caller, who owns it.
std::unique_ptr<QMenu> PopupMenu::make(const MenuModel& model, QObject* context)
{
    auto menu = std::make_unique<QMenu>();
    menu->setTitle(QString::fromStdString(model.title));
    for (const auto& item : model.items) {
        if (item.kind == MenuModel::Item::Kind::separator) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(QString::fromStdString(item.label));
        if (!item.shortcutKey.empty()) {
            // A key of "q" becomes Ctrl+Q.
            action->setShortcut(
                QKeySequence(QStringLiteral("Ctrl+") + QString::fromStdString(item.shortcutKey)));
        }
        if (item.action) {
            // The lambda holds its own copy of the action, so the model may go before the menu
            // does. With `context` as receiver, neither a click nor a waiting timer runs the
            // action once it is destroyed.
            QObject::connect(action, &QAction::triggered, context,
                             [context, run = item.action] { QTimer::singleShot(0, context, run); });
        }
    }
    return menu;
}

} // namespace nimbrel
