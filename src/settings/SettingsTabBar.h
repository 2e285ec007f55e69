// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTabBar>

namespace nimbrel {

// The settings window's row of tabs. Assistive technologies see a page-tab list whose tabs say
// which one is selected and can be selected by their action (Qt's own tab bar reports neither).
class SettingsTabBar : public QTabBar {
    Q_OBJECT

public:
    explicit SettingsTabBar(QWidget* parent = nullptr);
};

} // namespace nimbrel
