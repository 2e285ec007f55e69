// SPDX-FileCopyrightText: 2027 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "menubar/PanelTitle.h"

#include <chrono>
#include <optional>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

namespace nimbrel {

class MenuBarManager;

// (ss): a run of the title and the role of its colour ("download", "upload" or "text").
struct DBusTitleRun {
    QString text;
    QString role;
    friend bool operator==(const DBusTitleRun&, const DBusTitleRun&) = default;
};
using DBusTitleRuns = QList<DBusTitleRun>;

QDBusArgument& operator<<(QDBusArgument& argument, const DBusTitleRun& run);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusTitleRun& run);

// The title for the desktop's own panel widgets (Nimbrel's GNOME Shell extension and Plasma
// widget): com.quorvane.Nimbrel.Panel1 at /com/quorvane/Nimbrel/Panel, beside the application's
// activation object, under the name that the running panel program owns. It shows what the menu
// bar manager keeps, and its methods do what the menu's entries do. Only this user's processes
// may call it. Documentation/Development/PanelInterface.md describes it for those widgets.
class PanelTitleService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.quorvane.Nimbrel.Panel1")

public:
    static const QString objectPath;

    // A NextTitle call waits `longestWait` at most, short of the 25 s after which a caller's bus
    // library gives up on an answer.
    explicit PanelTitleService(MenuBarManager& manager,
                               std::chrono::milliseconds longestWait = std::chrono::seconds(20),
                               QObject* parent = nullptr);
    ~PanelTitleService() override;

    // Exports the object on `connection`; false when the path is taken or there is no bus.
    bool exportOn(QDBusConnection connection);

    static DBusTitleRuns runsOf(const PanelTitle& title);
    static void registerTypes();

public Q_SLOTS:
    // The title as it stands, as text and as runs, and the widest text of its present form.
    QString GetTitle(nimbrel::DBusTitleRuns& runs, QString& guide);
    // For widgets that can call but not follow signals (a Plasma widget in QML): the title with its
    // number, answered once it is other than the one numbered `known` (at once for 0), or after
    // the longest wait with the title as it stands. One call and one answer for each new title.
    uint NextTitle(uint known, QString& title, nimbrel::DBusTitleRuns& runs, QString& guide);
    QString GetToolTip();
    void OpenSettings();
    void OpenActivity();
    void Quit();
    // A widget that shows the title says so, and Nimbrel's status item withdraws while one does:
    // until it says it no longer does, or its connection to the bus ends (the shell restarted).
    void RegisterTitleHost();
    void UnregisterTitleHost();

Q_SIGNALS:
    // Sent once for each change of the title, not every second, while some caller of GetTitle
    // or RegisterTitleHost (of GetToolTip, for the tooltip) is on the bus: with no one to hear
    // them, the bus daemon would be woken each second for nothing.
    void TitleChanged(const QString& title, const nimbrel::DBusTitleRuns& runs,
                      const QString& guide);
    void ToolTipChanged(const QString& toolTip);

private:
    bool fromThisUser();
    void hostsChanged();
    // The caller of the method being answered hears of the title's changes, or of the tooltip's,
    // until its connection ends.
    enum class Listening { toTitle, toToolTip };
    void addCallerAsListener(Listening to);
    void answerWaiting();

    QDBusMessage titleReplyTo(const QDBusMessage& call) const;

    MenuBarManager& m_manager;
    std::optional<QDBusConnection> m_connection;
    // The unique bus names of the widgets showing the title, how many widgets each holds (a
    // shell's widgets share its connection), and the watch on their ends.
    QHash<QString, int> m_hosts;
    QDBusServiceWatcher m_hostWatcher;
    // The unique bus names of those who asked for the title, and the watch on their ends.
    QSet<QString> m_titleListeners;
    QSet<QString> m_toolTipListeners;
    QDBusServiceWatcher m_listenerWatcher;
    // The number of the title as it stands, one more for each new title; never 0, which a widget
    // that knows no title gives.
    uint m_titleNumber = 1;
    // The NextTitle calls not yet answered, and the longest they wait.
    QList<QDBusMessage> m_waiting;
    QTimer m_waitLimit;
};

} // namespace nimbrel

Q_DECLARE_METATYPE(nimbrel::DBusTitleRun)
