// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "menubar/CompactTitle.h"
#include "menubar/StatusItemPresenting.h"

#include <memory>
#include <optional>
#include <vector>

#include <QObject>
#include <QSystemTrayIcon>

class QMenu;

namespace nimbrel {

// The status item for status areas that only take icons (XEmbed system trays): the title in
// its compact form painted as the icon at the slot's size, the same menu as a QMenu, and the full
// title as the tooltip.
class TrayIconStatusItem : public QObject, public StatusItemPresenting {
    Q_OBJECT

public:
    TrayIconStatusItem();
    ~TrayIconStatusItem() override;

    void setMenu(MenuModel menu) override;
    void setTitle(const std::vector<TitleRun>& runs, const std::string& plainText) override;
    void setToolTip(const std::string& toolTip) override;

    const QSystemTrayIcon& trayIcon() const { return m_tray; }
    QMenu* menu() const { return m_menu.get(); }

private:
    QSystemTrayIcon m_tray;
    std::unique_ptr<QMenu> m_menu;
    // The compact lines painted last; nothing painted yet when absent.
    std::optional<std::vector<CompactLine>> m_painted;
};

} // namespace nimbrel
