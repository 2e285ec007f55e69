#include "MenuBarManager.h"

#include "CoordinatorTitle.h"
#include "MenuBarTooltip.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace nimbrel {

MenuBarManager::MenuBarManager(std::shared_ptr<ApplicationCoordinator> coordinator,
                               StatusItemFactory statusItems)
    : m_coordinator(std::move(coordinator)), m_statusItems(std::move(statusItems))
{}

MenuBarManager::~MenuBarManager()
{
    stop();
}

// Drops a value equal to the one before, and calls updateContent() on a later turn of the
// event loop, when the coordinator has stored the new value.
template <typename T>
Subscription MenuBarManager::observe(ObservableProperty<T>& property)
{
    auto previous = std::make_shared<std::optional<T>>();
    QPointer<MenuBarManager> self(this);
    return property.subscribe([previous, self](const T& value) {
        if (*previous == value) {
            return;
        }
        *previous = value;
        QTimer::singleShot(0, self.data(), [self] {
            if (self) {
                self->updateContent();
            }
        });
    });
}

void MenuBarManager::start()
{
    if (m_isRunning) {
        return;
    }
    m_isRunning = true;
    if (!m_statusItem) {
        m_statusItem = m_statusItems();
        QPointer<MenuBarManager> self(this);
        m_statusItem->setMenu(MenuBarMenuBuilder::buildMenu(
            [self] {
                if (self) {
                    self->handleSettingsAction();
                }
            },
            [self] {
                if (self) {
                    self->handleQuitAction();
                }
            }));
    }
    updateContent();
    m_cancellables.push_back(observe(m_coordinator->latestMeasurement));
    m_cancellables.push_back(observe(m_coordinator->dominantDirection));
    m_cancellables.push_back(observe(m_coordinator->pathState));
    m_cancellables.push_back(observe(m_coordinator->preferences));
}

void MenuBarManager::stop()
{
    if (!m_isRunning) {
        return;
    }
    m_isRunning = false;
    m_cancellables.clear();
    m_statusItem.reset();
    m_lastRenderedContent.reset();
    m_renderCount = 0;
}

void MenuBarManager::updateContent()
{
    if (!m_isRunning || !m_statusItem) {
        return;
    }
    MenuBarContent content = CoordinatorTitle::content(*m_coordinator);
    if (m_lastRenderedContent == content) {
        return;
    }
    ++m_renderCount;
    const std::string plain = MenuBarRenderer::renderPlainText(content);
    m_statusItem->setTitle(MenuBarRenderer::render(content), plain);

    m_statusItem->setToolTip(MenuBarTooltip::text(
        plain, content.isConnected, CoordinatorTitle::measuredInterface(*m_coordinator)));
    m_lastRenderedContent = std::move(content);
}

void MenuBarManager::handleSettingsAction()
{
    if (onOpenSettings) {
        onOpenSettings();
    }
}

void MenuBarManager::handleQuitAction()
{
    if (onQuit) {
        onQuit();
    } else {
        QCoreApplication::quit();
    }
}

} // namespace nimbrel
