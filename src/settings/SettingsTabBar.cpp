// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "SettingsTabBar.h"

#include "AccessibleFactory.h"

#include <map>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QPointer>

namespace nimbrel {

namespace {

// Gives assistive technologies one object per tab, since a tab is not a widget and has none of its
// own. The bar's interface creates these on demand, registers them with Qt and deletes them when
// it goes. Each holds just the bar and an index and reads text, state and position live, so
// nothing needs refreshing when the selection moves. The bar itself reports selection changes as
// events.
class TabAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    TabAccessible(SettingsTabBar* bar, int index) : m_bar(bar), m_index(index) {}

    // A client may keep this object after the bar is gone or has fewer tabs: with three tabs left,
    // index 3 is no longer valid. The methods that read from the bar check this first.
    bool isValid() const override { return m_bar && m_index < m_bar->count(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return parent() ? parent()->window() : nullptr; }
    QAccessibleInterface* parent() const override
    {
        // Qt answers null for a null object, so once the bar is gone both this and window() return
        // null.
        return QAccessible::queryAccessibleInterface(m_bar);
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::PageTab; }

    QString text(QAccessible::Text kind) const override
    {
        if (!isValid()) {
            return {};
        }
        switch (kind) {
        case QAccessible::Name:
            // The ampersand marks a shortcut letter and should not be read out: "&Usage" becomes
            // "Usage".
            return QString(m_bar->tabText(m_index)).remove(QLatin1Char('&'));
        case QAccessible::Description:
            return m_bar->tabToolTip(m_index);
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        const bool current = m_bar->currentIndex() == m_index;
        state.selectable = true;
        state.selected = current;
        state.focusable = m_bar->focusPolicy() != Qt::NoFocus;
        // The keyboard focus belongs to the whole bar, so the current tab stands for it.
        state.focused = current && m_bar->hasFocus();
        state.disabled = !m_bar->isTabEnabled(m_index);
        state.invisible = !m_bar->isVisible() || !m_bar->isTabVisible(m_index);
        return state;
    }

    QRect rect() const override
    {
        if (!isValid()) {
            return {};
        }
        const QRect tab = m_bar->tabRect(m_index);
        // The bar gives the rectangle in its own coordinates, while accessibility clients expect
        // screen coordinates.
        return QRect(m_bar->mapToGlobal(tab.topLeft()), tab.size());
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // Qt finds the actions through this cast; without it the tab would offer none.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override { return {pressAction(), setFocusAction()}; }
    void doAction(const QString& name) override
    {
        if (!isValid()) {
            return;
        }
        // Focusing a tab also selects it, because state() reports focus on the current tab alone.
        // Selecting goes through setCurrentIndex, so it sends currentChanged as a click does.
        if (name == pressAction() || name == setFocusAction()) {
            m_bar->setCurrentIndex(m_index);
        }
        if (name == setFocusAction()) {
            m_bar->setFocus(Qt::OtherFocusReason);
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<SettingsTabBar> m_bar;
    int m_index;
};

// Replaces the children QAccessibleWidget would report, the bar's child widgets, with its tabs.
class TabBarAccessible : public QAccessibleWidget {
public:
    explicit TabBarAccessible(SettingsTabBar* bar)
        : QAccessibleWidget(bar, QAccessible::PageTabList)
    {}

    ~TabBarAccessible() override
    {
        // Tabs have no QObject whose end would clear them from Qt's registry, so they are removed
        // by id here.
        for (const auto& [index, id] : m_tabs) {
            QAccessible::deleteAccessibleInterface(id);
        }
    }

    int childCount() const override { return bar()->count(); }
    QAccessibleInterface* child(int index) const override
    {
        // The selection handler in SettingsTabBar relies on null for -1, its value for no previous
        // tab.
        if (index < 0 || index >= bar()->count()) {
            return nullptr;
        }
        // Reusing the registered object lets a client recognise the same tab between calls, and
        // indexOfChild compares by pointer.
        if (const auto found = m_tabs.find(index); found != m_tabs.end()) {
            return QAccessible::accessibleInterface(found->second);
        }
        auto* tab = new TabAccessible(bar(), index);
        m_tabs.emplace(index, QAccessible::registerAccessibleInterface(tab));
        return tab;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (const auto& [index, id] : m_tabs) {
            if (QAccessible::accessibleInterface(id) == child) {
                return index;
            }
        }
        return -1;
    }
    QAccessibleInterface* focusChild() const override
    {
        return bar()->hasFocus() ? child(bar()->currentIndex()) : nullptr;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const int index = bar()->tabAt(bar()->mapFromGlobal(QPoint(x, y)));
        return index < 0 ? nullptr : child(index);
    }

private:
    SettingsTabBar* bar() const { return static_cast<SettingsTabBar*>(widget()); }

    // From tab index to registered id, filled as tabs are asked for; mutable because child() is
    // const.
    mutable std::map<int, QAccessible::Id> m_tabs;
};

} // namespace

SettingsTabBar::SettingsTabBar(QWidget* parent) : QTabBar(parent)
{
    useAccessibleInterface<SettingsTabBar, TabBarAccessible>();
    // The tab that was selected and the one that is now both changed state.
    connect(this, &QTabBar::currentChanged, this, [this, previous = -1](int index) mutable {
        if (QAccessible::isActive()) {
            QAccessibleInterface* row = QAccessible::queryAccessibleInterface(this);
            // When the first tab is added this is -1 and 0, so only tab 0 is reported; going from
            // tab 0 to tab 2 reports both.
            for (const int changed : {previous, index}) {
                if (QAccessibleInterface* tab = row->child(changed)) {
                    QAccessible::State selected;
                    // The event names which flag changed, not its new value, so both tabs send the
                    // same one and clients read the value from state().
                    selected.selected = true;
                    QAccessibleStateChangeEvent event(tab, selected);
                    QAccessible::updateAccessibility(&event);
                }
            }
        }
        previous = index;
    });
}

} // namespace nimbrel
