// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

namespace nimbrel {

class ActivityWindowManager;

// The top-level window that holds the activity view; tells the manager when the user closes it.
// Escape and Ctrl+W close it.
class ActivityWindow : public QWidget {
    Q_OBJECT

public:
    explicit ActivityWindow(ActivityWindowManager& manager);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    ActivityWindowManager& m_manager;
};

} // namespace nimbrel
