// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TrayIconStatusItem.h"

#include "CompactTitleIcon.h"
#include "base/AppLogger.h"

#include <QAction>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMenu>
#include <QPalette>
#include <QTimer>

namespace nimbrel {

TrayIconStatusItem::TrayIconStatusItem()
{
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        qCWarning(AppLogger::menuBar())
            << "Neither a status-notifier watcher nor a system tray is running; the panel shows "
               "no item until one starts.";
    }
}

TrayIconStatusItem::~TrayIconStatusItem()
{
    m_tray.hide();
}

void TrayIconStatusItem::setMenu(MenuModel model)
{
    auto menu = std::make_unique<QMenu>();
    menu->setTitle(QString::fromStdString(model.title));
    for (auto& item : model.items) {
        if (item.kind == MenuModel::Item::Kind::separator) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(QString::fromStdString(item.label));
        if (!item.shortcutKey.empty()) {
            action->setShortcut(
                QKeySequence(QStringLiteral("Ctrl+") + QString::fromStdString(item.shortcutKey)));
        }
        if (item.action) {
            // On a later turn: the action may end the program and delete this menu, which is
            // still handling the click that triggered it.
            QObject::connect(action, &QAction::triggered, this,
                             [this, run = item.action] { QTimer::singleShot(0, this, run); });
        }
    }
    m_tray.setContextMenu(menu.get());
    m_menu = std::move(menu);
}

void TrayIconStatusItem::setTitle(const std::vector<TitleRun>& runs, const std::string&)
{
    // The compact text changes far less often than the title: "1.51 KB/s" and "1.53 KB/s" are
    // both "1.5K".
    auto lines = CompactTitle::lines(runs);
    if (m_painted && lines == *m_painted) {
        return;
    }
    m_painted = std::move(lines);
    const QColor headerText = QGuiApplication::palette().color(QPalette::WindowText);
    // Drawn at the slot's size when the tray paints it; the tooltip keeps the full title.
    m_tray.setIcon(CompactTitleIcon::icon(*m_painted, headerText));
    // Shown once there is something to draw; a tray icon without an image is an empty slot.
    m_tray.show();
}

void TrayIconStatusItem::setToolTip(const std::string& toolTip)
{
    m_tray.setToolTip(QString::fromStdString(toolTip));
}

} // namespace nimbrel
