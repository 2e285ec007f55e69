// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "SettingsWindow.h"

#include "AccessibleFactory.h"
#include "SettingsManager.h"
#include "SettingsView.h"
#include "TextStyles.h"

#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QPixmap>
#include <QShortcut>
#include <QVBoxLayout>

namespace nimbrel {

namespace {

// A top-level widget is a "client" area to assistive technologies; this one is a window, which
// screen readers announce by its title when it opens or comes forward.
class SettingsWindowAccessible : public QAccessibleWidget {
public:
    explicit SettingsWindowAccessible(SettingsWindow* window)
        : QAccessibleWidget(window, QAccessible::Window)
    {}
};

} // namespace

SettingsWindow::SettingsWindow(SettingsManager& manager) : m_manager(manager)
{
    useAccessibleInterface<SettingsWindow, SettingsWindowAccessible>();
    // The same logo lookup as the pages', with its fallbacks; set here, not application-wide, so
    // that the decoded image goes when the window closes.
    setWindowIcon(QIcon(QPixmap::fromImage(applicationLogo())));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SettingsView(manager));
    new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), this, [this] { close(); });
}

void SettingsWindow::keyPressEvent(QKeyEvent* event)
{
    // Escape closes the window as it closes a dialog; the document reader takes it first to go
    // back to the list.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SettingsWindow::closeEvent(QCloseEvent* event)
{
    m_manager.windowWillClose();
    QWidget::closeEvent(event);
}

} // namespace nimbrel
