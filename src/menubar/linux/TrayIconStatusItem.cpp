// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TrayIconStatusItem.h"

#include "CompactTitleIcon.h"
#include "PopupMenu.h"
#include "SystemTraySlot.h"
#include "menubar/AppIcon.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QPalette>
#include <QStyle>
#include <QToolTip>

namespace nimbrel {

TrayIconStatusItem::TrayIconStatusItem(std::unique_ptr<TraySlotting> slot)
    : m_slot(slot ? std::move(slot) : std::make_unique<SystemTraySlot>())
{
    m_toolTipDelay.setSingleShot(true);
    connect(&m_toolTipDelay, &QTimer::timeout, this, &TrayIconStatusItem::showToolTip);
    m_slot->setEvents({
        .resized = [this](QSize) { paint(); },
        .pressed =
            [this](QPoint at) {
                hideToolTip();
                if (m_menu) {
                    m_menu->popup(at);
                }
            },
        .hovered =
            [this](QPoint at) {
                m_pointer = at;
                if (!m_showsToolTip) {
                    // Asked of the style each time: the desktop may switch styles while we run.
                    m_toolTipDelay.start(
                        QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay));
                }
            },
        .left = [this] { hideToolTip(); },
    });
}

TrayIconStatusItem::~TrayIconStatusItem()
{
    // The slot's window goes before the menu it could still open.
    m_slot.reset();
    hideToolTip();
}

void TrayIconStatusItem::setMenu(MenuModel model)
{
    m_menu = PopupMenu::make(model, this);
}

void TrayIconStatusItem::setTitle(const std::vector<TitleRun>& runs, const std::string&)
{
    // The compact text changes far less often than the title: "1.51 KB/s" and "1.53 KB/s" are
    // both "1.5K".
    auto lines = CompactTitle::lines(runs);
    if (m_lines && lines == *m_lines && m_iconGraph == m_paintedGraph) {
        return;
    }
    m_lines = std::move(lines);
    if (!m_showsLogo) {
        paint();
    }
}

void TrayIconStatusItem::setPresentation(PanelPresentation presentation)
{
    const bool showsLogo = presentation == PanelPresentation::iconOnly;
    if (showsLogo != m_showsLogo) {
        m_showsLogo = showsLogo;
        paint();
    }
}

void TrayIconStatusItem::paint()
{
    const QSize size = m_slot->size();
    if (m_showsLogo && !size.isEmpty()) {
        m_slot->show(AppIcon::image().scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        return;
    }
    if (!m_lines || size.isEmpty()) {
        return;
    }
    const QColor headerText = QGuiApplication::palette().color(QPalette::WindowText);
    m_paintedGraph = m_iconGraph;
    m_slot->show(CompactTitleIcon::paint(*m_lines, headerText, size, m_paintedGraph));
}

void TrayIconStatusItem::setToolTip(const std::string& toolTip)
{
    m_toolTip = QString::fromStdString(toolTip);
    if (m_showsToolTip) {
        // Kept in place while it is read: the speeds in it change every second.
        showToolTip();
    }
}

void TrayIconStatusItem::showToolTip()
{
    if (!m_pointer || m_toolTip.isEmpty()) {
        return;
    }
    m_showsToolTip = true;
    QToolTip::showText(*m_pointer, m_toolTip);
}

void TrayIconStatusItem::hideToolTip()
{
    m_toolTipDelay.stop();
    m_pointer.reset();
    if (m_showsToolTip) {
        m_showsToolTip = false;
        QToolTip::hideText();
    }
}

} // namespace nimbrel
