// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClosableWindow.h"

#include "AccessibleFactory.h"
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
class ClosableWindowAccessible : public QAccessibleWidget {
public:
    explicit ClosableWindowAccessible(ClosableWindow* window)
        : QAccessibleWidget(window, QAccessible::Window)
    {}
};

} // namespace

ClosableWindow::ClosableWindow(QWidget* view, std::function<void()> closing)
    : m_closing(std::move(closing))
{
    useAccessibleInterface<ClosableWindow, ClosableWindowAccessible>();
    // The same logo lookup as the pages', with its fallbacks; set here, not application-wide, so
    // that the decoded image goes when the window closes.
    setWindowIcon(QIcon(QPixmap::fromImage(applicationLogo())));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), this, [this] { close(); });
}

void ClosableWindow::keyPressEvent(QKeyEvent* event)
{
    // Escape closes the window as it closes a dialog; a view that uses it (the document reader,
    // to go back to the list) takes it first.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ClosableWindow::closeEvent(QCloseEvent* event)
{
    if (m_closing) {
        m_closing();
    }
    QWidget::closeEvent(event);
}

} // namespace nimbrel
