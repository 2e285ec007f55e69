#include "SettingsWindow.h"

#include "SettingsManager.h"
#include "SettingsView.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QShortcut>
#include <QVBoxLayout>

namespace nimbrel {

SettingsWindow::SettingsWindow(SettingsManager& manager) : m_manager(manager)
{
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
