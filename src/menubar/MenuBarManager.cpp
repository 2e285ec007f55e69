// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "MenuBarManager.h"

#include "MenuBarTooltip.h"

#include <QCoreApplication>
#include <QPointer>

namespace nimbrel {

// Keeps a status item in step with the published panel state. start() creates the item and its
// menu, draws the current state and subscribes; later states arrive through show(), which compares
// them with what the item was last told and leaves it alone where nothing changed. stop() drops
// the item together with those remembered values.
MenuBarManager::MenuBarManager(std::shared_ptr<PanelStatePublishing> coordinator,
                               StatusItemFactory statusItems)
    : m_coordinator(std::move(coordinator)), m_statusItems(std::move(statusItems))
{}

MenuBarManager::~MenuBarManager()
{
    stop();
}

void MenuBarManager::start()
{
    if (m_isRunning) {
        return;
    }
    m_isRunning = true;
    if (!m_shownElsewhere) {
        createStatusItem();
    }
    updateContent();
    m_subscription = connect(m_coordinator.get(), &PanelStatePublishing::panelStateChanged, this,
                             &MenuBarManager::show);
}

void MenuBarManager::createStatusItem()
{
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
                self->handleActivityAction();
            }
        },
        [self] {
            if (self) {
                self->handleQuitAction();
            }
        }));
}

void MenuBarManager::setShownElsewhere(bool shown)
{
    if (shown == m_shownElsewhere) {
        return;
    }
    m_shownElsewhere = shown;
    if (!m_isRunning) {
        return;
    }
    if (shown) {
        m_statusItem.reset();
        return;
    }
    // A new item is told everything anew.
    createStatusItem();
    m_presentation.reset();
    m_steadyWidth.reset();
    m_lastRenderedContent.reset();
    m_iconGraph = {};
    if (!m_lastToolTip.empty()) {
        m_statusItem->setToolTip(m_lastToolTip);
    }
    updateContent();
}

void MenuBarManager::stop()
{
    if (!m_isRunning) {
        return;
    }
    m_isRunning = false;
    disconnect(m_subscription);
    m_statusItem.reset();
    m_presentation.reset();
    m_steadyWidth.reset();
    m_lastRenderedContent.reset();
    m_panelTitle = {};
    m_iconGraph = {};
    m_lastToolTip.clear();
    m_renderCount = 0;
}

void MenuBarManager::updateContent()
{
    show(m_coordinator->panelState());
}

void MenuBarManager::show(const PanelState& state)
{
    if (!m_isRunning) {
        return;
    }
    // Without an item (a widget of the desktop's own shows the title), the title and tooltip are
    // still kept and told.
    StatusItemPresenting* item = m_statusItem.get();
    const AppPreferences& preferences = state.preferences;
    if (m_presentation != preferences.panelPresentation) {
        m_presentation = preferences.panelPresentation;
        if (item) {
            item->setPresentation(preferences.panelPresentation);
        }
    }
    const bool steadyWidthChanged = m_steadyWidth != preferences.steadyPanelWidth;
    m_steadyWidth = preferences.steadyPanelWidth;
    MenuBarContent content = MenuBarContentBuilder::build(state);
    const std::string plain = MenuBarRenderer::renderPlainText(content);
    // Empty while the preference is off. Whether the speed is painted, and so the graph drawn,
    // only the presenter showing it knows.
    IconGraph graph = preferences.speedGraphInIcon
                          ? IconGraph::of(state, m_coordinator->speedHistory())
                          : IconGraph{};
    const bool graphChanged = graph != m_iconGraph;
    if (graphChanged) {
        m_iconGraph = std::move(graph);
        if (item) {
            item->setIconGraph(m_iconGraph);
        }
    }
    if (!(m_lastRenderedContent == content) || steadyWidthChanged || graphChanged) {
        ++m_renderCount;
        // The guide changes with the title's form (mode, style, unit), not with its digits.
        std::string guide = m_panelTitle.guide;
        if (const MenuBarContent widest = content.widest();
            !m_lastRenderedContent || m_lastRenderedContent->widest() != widest) {
            guide = MenuBarRenderer::renderPlainText(widest);
            if (item) {
                item->setTitleGuide(guide);
            }
        }
        // Padded, the label keeps its width on panels that ignore the guide; the tooltip and
        // what screen readers hear stay without the padding.
        std::vector<TitleRun> runs = MenuBarRenderer::render(content);
        if (item) {
            item->setTitle(runs, preferences.steadyPanelWidth
                                     ? MenuBarRenderer::renderPlainText(content.padded())
                                     : plain);
        }
        if (PanelTitle title = PanelTitle::of(runs, std::move(guide)); title != m_panelTitle) {
            m_panelTitle = std::move(title);
            Q_EMIT panelTitleChanged(m_panelTitle);
        }
    }
    // The tooltip follows its own text, which the usage line changes while the title may not.
    showToolTip(MenuBarTooltip::text(plain, content.isConnected, state.measuredInterface,
                                     state.requestedInterface, state.usage));
    m_lastRenderedContent = std::move(content);
}

void MenuBarManager::showToolTip(std::string text)
{
    if (text != m_lastToolTip) {
        if (m_statusItem) {
            m_statusItem->setToolTip(text);
        }
        m_lastToolTip = std::move(text);
        Q_EMIT toolTipChanged(m_lastToolTip);
    }
}

void MenuBarManager::handleSettingsAction()
{
    if (onOpenSettings) {
        onOpenSettings();
    }
}

void MenuBarManager::handleActivityAction()
{
    if (onOpenActivity) {
        onOpenActivity();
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
