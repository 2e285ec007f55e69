// SPDX-FileCopyrightText: 2027 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "PanelNoticeBanner.h"

#include "SettingsManager.h"
#include "TextStyles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace nimbrel {

using Style = TextStyles::Style;
using Tone = TextStyles::Tone;

// Lays out the title above the steps, with the button to their right, and leaves the texts empty.
// The first notice and each later one go through the same show(), so the band needs no other path
// to stay current.
PanelNoticeBanner::PanelNoticeBanner(SettingsManager& manager, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("panelNotice"));
    setAccessibleName(QStringLiteral("Nimbrel is not on the panel"));
    setFrameShape(QFrame::StyledPanel);
    setBackgroundRole(QPalette::AlternateBase);
    setAutoFillBackground(true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 10, 20, 10);
    auto* text = new QVBoxLayout;
    text->setSpacing(4);
    m_title = TextStyles::label(QString(), Style::headline, Tone::orange);
    m_title->setWordWrap(true);
    m_steps = TextStyles::label(QString(), Style::body, Tone::primary);
    m_steps->setWordWrap(true);
    // Commands in the steps can be copied.
    m_steps->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->addWidget(m_title);
    text->addWidget(m_steps);
    row->addLayout(text, 1);
    m_action = new QPushButton;
    m_action->setObjectName(QStringLiteral("panelNoticeAction"));
    row->addWidget(m_action, 0, Qt::AlignVCenter);
    // The click only asks the manager; the band stays until the manager reports a changed notice.
    // The manager is held by reference and must outlive the band.
    connect(m_action, &QPushButton::clicked, this, [&manager] { manager.takePanelNoticeAction(); });
    connect(&manager, &SettingsManager::panelNoticeChanged, this, &PanelNoticeBanner::show);
    show(manager.panelNotice.get());
}

// Having this name, it hides QWidget::show() for calls on this type, so visibility is set with
// setVisible().
void PanelNoticeBanner::show(const std::optional<PanelNotice>& notice)
{
    // Without a notice the band is hidden and keeps its old texts, which are all replaced before
    // the next notice can be read.
    setVisible(notice.has_value());
    if (!notice) {
        return;
    }
    m_title->setText(QString::fromStdString(notice->title));
    m_steps->setText(QString::fromStdString(notice->steps));
    m_action->setText(QString::fromStdString(notice->actionLabel));
    // A notice with an empty label leaves the steps to the user, so a button without text must not
    // stand there.
    m_action->setVisible(!notice->actionLabel.empty());
}

} // namespace nimbrel
