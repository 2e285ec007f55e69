// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include <QWidget>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace nimbrel {

class AnnouncedLabel;
class SettingsManager;

// "General": the launch-at-login switch with its description, and the desktop's answer under it
// (a status line, the way to the desktop's startup settings, or the last error). Follows the
// login-item manager in place, so the switch keeps the keyboard focus while the desktop answers.
class GeneralSection : public QWidget {
    Q_OBJECT

public:
    explicit GeneralSection(SettingsManager& manager, QWidget* parent = nullptr);

private:
    void update();

    SettingsManager& m_manager;
    QCheckBox* m_toggle;
    QProgressBar* m_progress;
    QWidget* m_statusRow;
    QLabel* m_statusIcon;
    AnnouncedLabel* m_statusText;
    QPushButton* m_openSettings;
    AnnouncedLabel* m_error;
    bool m_focusWhenDone = false;
};

} // namespace nimbrel
