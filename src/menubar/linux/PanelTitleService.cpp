// SPDX-FileCopyrightText: 2027 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "PanelTitleService.h"

#include "PanelTitleSignals.h"
#include "SessionUserCalls.h"
#include "menubar/MenuBarManager.h"

#include <utility>

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QVariantList>

namespace nimbrel {

// Offers the menu bar manager's title and tooltip on D-Bus and passes widget requests back to the
// manager. A title change raises the title number, answers the parked NextTitle calls and then
// signals the listeners, if there are any. Callers become listeners by asking for a text or
// registering as a host, and bus watchers drop them when their connection ends. Registered hosts
// are counted per connection, and whether any remain tells the manager if the title is shown
// elsewhere. exportOn must succeed before calls can arrive from the bus.
const QString PanelTitleService::objectPath = QStringLiteral("/com/quorvane/Nimbrel/Panel");

// Writes text before role; the reading operator below must take them in the same order, as both
// are plain strings and a swap would go unnoticed.
QDBusArgument& operator<<(QDBusArgument& argument, const DBusTitleRun& run)
{
    argument.beginStructure();
    argument << run.text << run.role;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusTitleRun& run)
{
    argument.beginStructure();
    argument >> run.text >> run.role;
    argument.endStructure();
    return argument;
}

void PanelTitleService::registerTypes()
{
    // The static's initialiser runs once, however many services are made.
    static const bool registered = [] {
        qDBusRegisterMetaType<DBusTitleRun>();
        qDBusRegisterMetaType<DBusTitleRuns>();
        // QtDBus finds a parameter's type by the name the slot and signal give it.
        qRegisterMetaType<DBusTitleRuns>("nimbrel::DBusTitleRuns");
        return true;
    }();
    (void)registered;
}

PanelTitleService::PanelTitleService(MenuBarManager& manager, std::chrono::milliseconds longestWait,
                                     QObject* parent)
    : QObject(parent), m_manager(manager)
{
    registerTypes();
    m_waitLimit.setSingleShot(true);
    m_waitLimit.setInterval(longestWait);
    connect(&m_waitLimit, &QTimer::timeout, this, &PanelTitleService::answerWaiting);
    connect(&m_manager, &MenuBarManager::panelTitleChanged, this, [this](const PanelTitle& title) {
        // Raised before the answers go out, so they carry the new number: a widget that waited
        // with 1 is answered with 2 and waits with that next.
        ++m_titleNumber;
        answerWaiting();
        // Listeners are added only during calls from the bus, so m_connection is set whenever this
        // set is not empty. Q_EMIT runs only when the direct send returns false, so a change is
        // not signalled twice.
        if (!m_titleListeners.isEmpty() &&
            !PanelTitleSignals::sendTitleChanged(*m_connection, title)) {
            Q_EMIT TitleChanged(QString::fromStdString(title.text), runsOf(title),
                                QString::fromStdString(title.guide));
        }
    });
    connect(&m_manager, &MenuBarManager::toolTipChanged, this, [this](const std::string& text) {
        if (!m_toolTipListeners.isEmpty() &&
            !PanelTitleSignals::sendToolTipChanged(*m_connection, text)) {
            Q_EMIT ToolTipChanged(QString::fromStdString(text));
        }
    });
    m_hostWatcher.setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    connect(&m_hostWatcher, &QDBusServiceWatcher::serviceUnregistered, this,
            [this](const QString& host) {
                // The whole count goes at once, since all widgets on that connection ended with
                // it: an entry of 3 needs no three calls to UnregisterTitleHost.
                m_hostWatcher.removeWatchedService(host);
                m_hosts.remove(host);
                hostsChanged();
            });
    m_listenerWatcher.setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    connect(&m_listenerWatcher, &QDBusServiceWatcher::serviceUnregistered, this,
            [this](const QString& listener) {
                // One watch serves both sets, so the name is taken out of both.
                m_listenerWatcher.removeWatchedService(listener);
                m_titleListeners.remove(listener);
                m_toolTipListeners.remove(listener);
            });
}

PanelTitleService::~PanelTitleService()
{
    if (!m_connection) {
        return;
    }
    // Told before the name goes, a waiting widget does not call again and so start Nimbrel anew
    // through the bus.
    for (const QDBusMessage& call : std::as_const(m_waiting)) {
        m_connection->send(call.createErrorReply(QStringLiteral("com.quorvane.Nimbrel.Error.Quit"),
                                                 QStringLiteral("Nimbrel has quit")));
    }
    m_connection->unregisterObject(objectPath);
}

bool PanelTitleService::exportOn(QDBusConnection connection)
{
    // Checked from left to right: a second export, or one without a bus, is refused before
    // anything is registered.
    if (m_connection || !connection.isConnected() ||
        !connection.registerObject(objectPath, this,
                                   QDBusConnection::ExportAllSlots |
                                       QDBusConnection::ExportAllSignals)) {
        return false;
    }
    m_hostWatcher.setConnection(connection);
    m_listenerWatcher.setConnection(connection);
    // Moved last, because the two watchers above still need the connection.
    m_connection = std::move(connection);
    return true;
}

DBusTitleRuns PanelTitleService::runsOf(const PanelTitle& title)
{
    DBusTitleRuns runs;
    runs.reserve(static_cast<qsizetype>(title.runs.size()));
    for (const PanelTitle::Run& run : title.runs) {
        const std::string_view role = PanelTitle::roleName(run.role);
        // The role is a string_view, so its length is passed along instead of relying on a
        // terminating null.
        runs.append({QString::fromStdString(run.text),
                     QString::fromLatin1(role.data(), static_cast<qsizetype>(role.size()))});
    }
    return runs;
}

bool PanelTitleService::fromThisUser()
{
    // Every slot asks this first and does nothing further when it is false.
    return acceptOnlyThisUser(*this,
                              QStringLiteral("Only the user who runs Nimbrel may ask its panel"));
}

QString PanelTitleService::GetTitle(DBusTitleRuns& runs, QString& guide)
{
    if (!fromThisUser()) {
        return {};
    }
    // Added before the title is read, so changes after this answer reach the caller as signals.
    addCallerAsListener(Listening::toTitle);
    runs = runsOf(m_manager.panelTitle());
    guide = QString::fromStdString(m_manager.panelTitle().guide);
    return QString::fromStdString(m_manager.panelTitle().text);
}

uint PanelTitleService::NextTitle(uint known, QString& title, DBusTitleRuns& runs, QString& guide)
{
    if (!fromThisUser()) {
        return 0;
    }
    // Any other number is answered at once, also a higher one: a widget that still holds 40 from
    // an earlier run gets the title numbered 1. A direct C++ call has no message to answer later,
    // so it does not wait either.
    if (known != m_titleNumber || !calledFromDBus()) {
        runs = runsOf(m_manager.panelTitle());
        guide = QString::fromStdString(m_manager.panelTitle().guide);
        title = QString::fromStdString(m_manager.panelTitle().text);
        return m_titleNumber;
    }
    // Qt now sends no reply of its own, so the 0 returned below and the untouched output
    // parameters do not reach the caller; the stored message is what answerWaiting replies to.
    setDelayedReply(true);
    m_waiting.append(message());
    // Not restarted for later calls, so the oldest sets the limit: with 20 s, calls made at 0 s
    // and 15 s are both answered at 20 s.
    if (!m_waitLimit.isActive()) {
        m_waitLimit.start();
    }
    return 0;
}

QDBusMessage PanelTitleService::titleReplyTo(const QDBusMessage& call) const
{
    const PanelTitle& title = m_manager.panelTitle();
    // The order must match NextTitle's signature: the return value first, then its output
    // parameters.
    return call.createReply(QVariantList{m_titleNumber, QString::fromStdString(title.text),
                                         QVariant::fromValue(runsOf(title)),
                                         QString::fromStdString(title.guide)});
}

void PanelTitleService::answerWaiting()
{
    m_waitLimit.stop();
    // The list is emptied as it is taken, so each call is answered once. After a timeout the
    // number is unchanged, and the widget can ask again with it.
    for (const QDBusMessage& call : std::exchange(m_waiting, {})) {
        m_connection->send(titleReplyTo(call));
    }
}

QString PanelTitleService::GetToolTip()
{
    if (!fromThisUser()) {
        return {};
    }
    addCallerAsListener(Listening::toToolTip);
    return QString::fromStdString(m_manager.toolTip());
}

void PanelTitleService::OpenSettings()
{
    if (fromThisUser()) {
        m_manager.handleSettingsAction();
    }
}

void PanelTitleService::OpenActivity()
{
    if (fromThisUser()) {
        m_manager.handleActivityAction();
    }
}

void PanelTitleService::Quit()
{
    if (fromThisUser()) {
        m_manager.handleQuitAction();
    }
}

void PanelTitleService::RegisterTitleHost()
{
    if (fromThisUser() && calledFromDBus()) {
        // A new entry starts at 0, so only the first widget on a connection sets up the watch; a
        // second makes the count 2.
        if (++m_hosts[message().service()] == 1) {
            m_hostWatcher.addWatchedService(message().service());
        }
        addCallerAsListener(Listening::toTitle);
        hostsChanged();
    }
}

void PanelTitleService::UnregisterTitleHost()
{
    if (fromThisUser() && calledFromDBus()) {
        const auto host = m_hosts.find(message().service());
        // A caller that never registered changes nothing. With two widgets the first call leaves 1
        // and the watch in place; the second removes both.
        if (host != m_hosts.end() && --host.value() == 0) {
            m_hosts.erase(host);
            m_hostWatcher.removeWatchedService(message().service());
        }
        hostsChanged();
    }
}

void PanelTitleService::addCallerAsListener(Listening to)
{
    if (!calledFromDBus()) {
        return;
    }
    const QString caller = message().service();
    // A caller may ask for both title and tooltip, but its name is watched once.
    if (!m_listenerWatcher.watchedServices().contains(caller)) {
        m_listenerWatcher.addWatchedService(caller);
    }
    (to == Listening::toTitle ? m_titleListeners : m_toolTipListeners).insert(caller);
}

void PanelTitleService::hostsChanged()
{
    // The manager hears only whether some host is left, not how many.
    m_manager.setShownElsewhere(!m_hosts.isEmpty());
}

} // namespace nimbrel
