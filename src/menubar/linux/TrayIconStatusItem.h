// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TraySlotting.h"
#include "menubar/CompactTitle.h"
#include "menubar/StatusItemPresenting.h"

#include <memory>
#include <optional>
#include <vector>

#include <QObject>
#include <QPoint>
#include <QString>
#include <QTimer>

class QMenu;

namespace nimbrel {

// The status item for status areas that only take icons (XEmbed system trays): the title in
// its compact form painted at the slot's size, the same menu as a QMenu on a click, and the full
// title as the tooltip while the pointer rests on the slot.
class TrayIconStatusItem : public QObject, public StatusItemPresenting {
    Q_OBJECT

public:
    explicit TrayIconStatusItem(std::unique_ptr<TraySlotting> slot = nullptr);
    ~TrayIconStatusItem() override;

    void setMenu(MenuModel menu) override;
    void setTitle(const std::vector<TitleRun>& runs, const std::string& plainText) override;
    void setToolTip(const std::string& toolTip) override;
    // The speed is painted whatever the choice, since a tray draws no text, except for "the
    // icon only", which shows the logo.
    void setPresentation(PanelPresentation presentation) override;
    // Kept for the next title, which is drawn with it.
    void setIconGraph(const IconGraph& graph) override { m_iconGraph = graph; }

    QMenu* menu() const { return m_menu.get(); }
    // While a tray holds the slot.
    bool isOnAPanel() const override { return m_slot && !m_slot->size().isEmpty(); }

private:
    void paint();
    void showToolTip();
    void hideToolTip();

    std::unique_ptr<TraySlotting> m_slot;
    std::unique_ptr<QMenu> m_menu;
    // The compact lines of the latest title; nothing to paint yet when absent.
    std::optional<std::vector<CompactLine>> m_lines;
    // The graph to draw behind the lines, and the one last drawn.
    IconGraph m_iconGraph;
    IconGraph m_paintedGraph;
    QString m_toolTip;
    bool m_showsLogo = false;
    // Where the pointer rests, while it is on the slot; the tooltip shows once it has rested.
    std::optional<QPoint> m_pointer;
    QTimer m_toolTipDelay;
    bool m_showsToolTip = false;
};

} // namespace nimbrel
