#include "TrayIconStatusItem.h"

#include "TitleImage.h"
#include "preferences/AppLogger.h"

#include <QAction>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMenu>
#include <QPalette>
#include <QScreen>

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
            QObject::connect(action, &QAction::triggered, action,
                             [run = std::move(item.action)] { run(); });
        }
    }
    m_tray.setContextMenu(menu.get());
    m_menu = std::move(menu);
}

void TrayIconStatusItem::setTitle(const std::vector<TitleRun>& runs, const std::string&)
{
    if (runs == m_runs) {
        return;
    }
    m_runs = runs;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QColor headerText = QGuiApplication::palette().color(QPalette::WindowText);
    m_tray.setIcon(QIcon(QPixmap::fromImage(
        TitleImage::paint(runs, headerText, screen ? screen->devicePixelRatio() : 1.0))));
    // Shown once there is something to draw; a tray icon without an image is an empty slot.
    m_tray.show();
}

void TrayIconStatusItem::setToolTip(const std::string& toolTip)
{
    m_tray.setToolTip(QString::fromStdString(toolTip));
}

} // namespace nimbrel
