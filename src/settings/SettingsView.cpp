// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "SettingsView.h"

#include "AboutView.h"
#include "DocumentationPage.h"
#include "PanelNoticeBanner.h"
#include "PreferencesPage.h"
#include "SettingsManager.h"
#include "SettingsTabBar.h"
#include "TextStyles.h"
#include "UsagePage.h"
#include "offlinedocs/DocumentReaderView.h"
#include "offlinedocs/SymbolIcons.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

namespace nimbrel {

namespace {

using Tone = TextStyles::Tone;

// Builds the window's content, the tabs with their pages and a document reader that takes their
// place, and keeps it in step with the manager. Clicks, shortcuts and document links only set the
// manager's selectedTab or viewingDocument; its signals then lead to showTab and showDocument,
// which change the widgets. The tab bar, the page stack and the list of scroll areas share the
// order of the SettingsTab cases, so one index serves them all. Scroll positions are restored on
// construction and handed back on destruction.
QScrollArea* scrolled(QWidget* page)
{
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("tabScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Not a stop of its own for Tab: it scrolls to whichever control has the focus.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidget(page);
    return scroll;
}

int indexOf(SettingsTab tab)
{
    const auto tabs = allCases<SettingsTab>();
    return static_cast<int>(std::find(tabs.begin(), tabs.end(), tab) - tabs.begin());
}

SettingsTab tabAt(int index)
{
    // Throws for an index outside the list, including -1, which becomes a very large number in the
    // cast.
    return allCases<SettingsTab>().at(static_cast<std::size_t>(index));
}

} // namespace

SettingsView::SettingsView(SettingsManager& manager, QWidget* parent)
    : QWidget(parent), m_manager(manager)
{
    setMinimumSize(460, 500);
    // Holds the tabs and, while a document is open, the reader, showing one of them at a time.
    m_layout = new QStackedLayout(this);

    m_tabs = new QWidget;
    m_tabs->setObjectName(QStringLiteral("settingsContent"));
    auto* stack = new QVBoxLayout(m_tabs);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(new PanelNoticeBanner(manager));
    auto* tabRow = new QHBoxLayout;
    tabRow->setContentsMargins(20, 12, 20, 8);
    m_tabBar = new SettingsTabBar;
    m_tabBar->setObjectName(QStringLiteral("settingsTabs"));
    m_tabBar->setAccessibleName(QStringLiteral("Settings"));
    m_tabBar->setDrawBase(false);
    m_tabBar->setExpanding(false);
    m_tabBar->setFocusPolicy(Qt::StrongFocus);
    for (const SettingsTab tab : allCases<SettingsTab>()) {
        m_tabBar->addTab(
            symbolIcon(SettingsTabs::systemIcon(tab), TextStyles::color(Tone::primary)),
            toQString(SettingsTabs::title(tab)));
    }
    tabRow->addStretch(1);
    tabRow->addWidget(m_tabBar);
    tabRow->addStretch(1);
    stack->addLayout(tabRow);
    stack->addWidget(TextStyles::divider());

    m_pages = new QStackedWidget;
    const auto read = [this](DocumentationDocument document) {
        m_manager.viewingDocument.set(document);
    };
    m_scrollAreas.push_back(scrolled(new PreferencesPage(manager)));
    m_scrollAreas.push_back(scrolled(new UsagePage(manager)));
    m_scrollAreas.push_back(scrolled(new DocumentationPage(read)));
    // The About page has no scroll area. The null keeps the list's indices matched to the tabs,
    // and users of scrollArea() check for it.
    m_scrollAreas.push_back(nullptr);
    m_pages->addWidget(m_scrollAreas[0]);
    m_pages->addWidget(m_scrollAreas[1]);
    m_pages->addWidget(m_scrollAreas[2]);
    m_pages->addWidget(new AboutView(read));
    stack->addWidget(m_pages, 1);
    m_layout->addWidget(m_tabs);

    // Connected after the tabs are added: adding the first one makes it current and sends
    // currentChanged, which would overwrite the tab the manager remembers.
    connect(m_tabBar, &QTabBar::currentChanged, this,
            [this](int index) { m_manager.selectedTab.set(tabAt(index)); });
    const auto shortcut = [this](QKeySequence keys, int step) {
        auto* made = new QShortcut(keys, this, [this, step] { switchTab(step); });
        m_tabShortcuts.push_back(made);
    };
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), 1);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1);
    // Qt usually reports Shift+Tab as Backtab, so both forms are bound.
    shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1);
    shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), -1);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1);

    connect(&m_manager, &SettingsManager::selectedTabChanged, this, &SettingsView::showTab);
    connect(&m_manager, &SettingsManager::viewingDocumentChanged, this,
            &SettingsView::showDocument);
    // The signals tell only of later changes, so the present values are applied by hand. A
    // document left open then covers the tab just chosen.
    showTab(m_manager.selectedTab.get());
    showDocument(m_manager.viewingDocument.get());

    // Back where the user left it the last time the window was open.
    for (const SettingsTab tab : allCases<SettingsTab>()) {
        if (QScrollArea* area = scrollArea(tab)) {
            // A scroll bar limits a value to its range: setting 240 while its maximum is still 0
            // would leave it at 0.
            const int position = m_manager.scrollPosition(tab);
            // The page has its height only once laid out.
            QTimer::singleShot(0, area,
                               [area, position] { area->verticalScrollBar()->setValue(position); });
        }
    }
}

SettingsView::~SettingsView()
{
    // The child widgets still exist here, as QWidget's own destructor deletes them afterwards.
    for (const SettingsTab tab : allCases<SettingsTab>()) {
        if (QScrollArea* area = scrollArea(tab)) {
            m_manager.rememberScrollPosition(tab, area->verticalScrollBar()->value());
        }
    }
}

QWidget* SettingsView::content() const
{
    return m_layout->currentWidget();
}

QScrollArea* SettingsView::scrollArea(SettingsTab tab) const
{
    return m_scrollAreas.at(static_cast<std::size_t>(indexOf(tab)));
}

void SettingsView::showTab(SettingsTab tab)
{
    const int index = indexOf(tab);
    // After a click the bar is already on this tab; after a shortcut, or during construction, it
    // may still be on another.
    if (m_tabBar->currentIndex() != index) {
        const QSignalBlocker blocker(m_tabBar);
        m_tabBar->setCurrentIndex(index);
    }
    m_pages->setCurrentIndex(index);
}

void SettingsView::switchTab(int step)
{
    const int count = m_tabBar->count();
    // Wraps at both ends. The count is added because % keeps a negative sign in C++: with four
    // tabs, -1 from tab 0 gives 3 % 4, tab 3, and +1 from tab 3 gives 8 % 4, tab 0.
    m_manager.selectedTab.set(tabAt((m_tabBar->currentIndex() + step + count) % count));
}

void SettingsView::showDocument(std::optional<DocumentationDocument> document)
{
    // A reader already showing this document is kept; one for another document, or for none, is
    // taken down first.
    if (m_reader && (!document || m_reader->document() != *document)) {
        m_layout->removeWidget(m_reader);
        // The reader's own back action can lead here, so it must survive until that call has
        // returned.
        m_reader->deleteLater();
        m_reader = nullptr;
    }
    for (QShortcut* shortcut : m_tabShortcuts) {
        // Otherwise the shortcuts would change the tab hidden behind the reader.
        shortcut->setEnabled(!document);
    }
    if (!document) {
        m_layout->setCurrentWidget(m_tabs);
        // Null if nothing had the focus or that widget has since been destroyed.
        if (QWidget* previous = m_focusBeforeReading.data()) {
            previous->setFocus(Qt::OtherFocusReason);
        }
        m_focusBeforeReading = nullptr;
        return;
    }
    // A reader that got past the check above already shows this document.
    if (m_reader) {
        return;
    }
    // Taken before the back button gets the focus below, so that closing the document can return
    // it.
    m_focusBeforeReading = focusWidget();
    m_reader =
        new DocumentReaderView(*document, [this] { m_manager.viewingDocument.set(std::nullopt); });
    m_layout->addWidget(m_reader);
    m_layout->setCurrentWidget(m_reader);
    m_reader->backButton()->setFocus(Qt::OtherFocusReason);
}

} // namespace nimbrel
