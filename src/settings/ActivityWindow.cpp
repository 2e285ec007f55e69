// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ActivityWindow.h"

#include "ActivityView.h"
#include "ActivityWindowManager.h"
#include "settings/AccessibleFactory.h"
#include "settings/TextStyles.h"

#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QShortcut>
#include <QVBoxLayout>

namespace nimbrel {

namespace {

// A window to assistive technologies, announced by its title, rather than a client area.
class ActivityWindowAccessible : public QAccessibleWidget {
public:
    // The QAccessible::Window role is fixed here at construction; everything else about the
    // window's accessibility comes from QAccessibleWidget.
    explicit ActivityWindowAccessible(ActivityWindow* window)
        : QAccessibleWidget(window, QAccessible::Window)
    {}
};

} // namespace

ActivityWindow::ActivityWindow(ActivityWindowManager& manager) : m_manager(manager)
{
    useAccessibleInterface<ActivityWindow, ActivityWindowAccessible>();
    setWindowIcon(QIcon(QPixmap::fromImage(applicationLogo())));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Adding the view to the layout makes it a child of this window, which then deletes it. The
    // view works through the same manager reference, so the manager must outlive both.
    layout->addWidget(new ActivityView(manager));
    new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), this, [this] { close(); });
}

void ActivityWindow::keyPressEvent(QKeyEvent* event)
{
    // Only a bare Escape closes: with Shift held, for example, the key goes on to the base class.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ActivityWindow::closeEvent(QCloseEvent* event)
{
    // Escape, Ctrl+W and the title bar all end up here through close(), so this one call covers
    // them. It comes first, before the base class handles the event.
    m_manager.windowWillClose();
    QWidget::closeEvent(event);
}

} // namespace nimbrel
