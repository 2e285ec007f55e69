// SPDX-FileCopyrightText: 2027 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PanelNotice.h"

#include <optional>

#include <QFrame>

class QLabel;
class QPushButton;

namespace nimbrel {

class SettingsManager;

// The band at the top of the settings window that stands while no panel shows the speed: the
// manager's panel notice, followed in place, and its button, which asks the manager to act.
class PanelNoticeBanner : public QFrame {
    Q_OBJECT

public:
    explicit PanelNoticeBanner(SettingsManager& manager, QWidget* parent = nullptr);

private:
    void show(const std::optional<PanelNotice>& notice);

    QLabel* m_title = nullptr;
    QLabel* m_steps = nullptr;
    QPushButton* m_action = nullptr;
};

} // namespace nimbrel
