// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SettingsTab.h"
#include "offlinedocs/DocumentationDocument.h"

#include <optional>
#include <vector>

#include <QPointer>
#include <QWidget>

class QScrollArea;
class QShortcut;
class QStackedLayout;
class QStackedWidget;
class QTabBar;

namespace nimbrel {

class DocumentReaderView;
class SettingsManager;

// The settings window's content: the tab row over the Preferences, Documentation and About tabs,
// or the document reader while a document is open. The tabs are made once and follow the
// settings manager in place; every user action is a call on the manager. Ctrl+Tab,
// Ctrl+Shift+Tab, Ctrl+PgDn and Ctrl+PgUp switch tabs.
class SettingsView : public QWidget {
    Q_OBJECT

public:
    explicit SettingsView(SettingsManager& manager, QWidget* parent = nullptr);
    ~SettingsView() override;

    // What shows now: the tabs, or the reader.
    QWidget* content() const;
    QTabBar* tabBar() const { return m_tabBar; }
    // The scroll area of a tab (About scrolls itself).
    QScrollArea* scrollArea(SettingsTab tab) const;
    DocumentReaderView* reader() const { return m_reader; }

private:
    void showTab(SettingsTab tab);
    void showDocument(std::optional<DocumentationDocument> document);
    void switchTab(int step);

    SettingsManager& m_manager;
    QStackedLayout* m_layout = nullptr;
    QWidget* m_tabs = nullptr;
    QTabBar* m_tabBar = nullptr;
    QStackedWidget* m_pages = nullptr;
    std::vector<QScrollArea*> m_scrollAreas;
    DocumentReaderView* m_reader = nullptr;
    // Where the focus was when a document opened, to return there.
    QPointer<QWidget> m_focusBeforeReading;
    std::vector<QShortcut*> m_tabShortcuts;
};

} // namespace nimbrel
