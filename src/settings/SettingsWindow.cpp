#include "SettingsWindow.h"

#include "SettingsManager.h"
#include "SettingsView.h"

#include <QCloseEvent>
#include <QVBoxLayout>

namespace nimbrel {

SettingsWindow::SettingsWindow(SettingsManager& manager) : m_manager(manager)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SettingsView(manager));
}

void SettingsWindow::closeEvent(QCloseEvent* event)
{
    m_manager.windowWillClose();
    QWidget::closeEvent(event);
}

} // namespace nimbrel
