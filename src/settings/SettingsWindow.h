// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

namespace nimbrel {

class SettingsManager;

// The top-level window that holds the settings view; tells the manager when the user closes it.
// Escape and Ctrl+W close it.
class SettingsWindow : public QWidget {
    Q_OBJECT

public:
    explicit SettingsWindow(SettingsManager& manager);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    SettingsManager& m_manager;
};

} // namespace nimbrel
