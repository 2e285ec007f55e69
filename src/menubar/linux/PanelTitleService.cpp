// SPDX-FileCopyrightText: 2027 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "PanelTitleService.h"

#include "SessionUserCalls.h"
#include "menubar/MenuBarManager.h"

#include <QDBusMessage>
#include <QDBusMetaType>

namespace nimbrel {

const QString PanelTitleService::objectPath = QStringLiteral("/com/quorvane/Nimbrel/Panel");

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
    static const bool registered = [] {
        qDBusRegisterMetaType<DBusTitleRun>();
        qDBusRegisterMetaType<DBusTitleRuns>();
        // QtDBus finds a parameter's type by the name the slot and signal give it.
        qRegisterMetaType<DBusTitleRuns>("nimbrel::DBusTitleRuns");
        return true;
    }();
    (void)registered;
}

PanelTitleService::PanelTitleService(MenuBarManager& manager, QObject* parent)
    : QObject(parent), m_manager(manager)
{
    registerTypes();
    connect(&m_manager, &MenuBarManager::panelTitleChanged, this, [this](const PanelTitle& title) {
        if (hasListeners()) {
            Q_EMIT TitleChanged(QString::fromStdString(title.text), runsOf(title),
                                QString::fromStdString(title.guide));
        }
    });
    connect(&m_manager, &MenuBarManager::toolTipChanged, this, [this](const std::string& text) {
        if (hasListeners()) {
            Q_EMIT ToolTipChanged(QString::fromStdString(text));
        }
    });
    m_hostWatcher.setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    connect(&m_hostWatcher, &QDBusServiceWatcher::serviceUnregistered, this,
            [this](const QString& host) {
                m_hostWatcher.removeWatchedService(host);
                hostsChanged();
            });
    m_listenerWatcher.setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    connect(&m_listenerWatcher, &QDBusServiceWatcher::serviceUnregistered, this,
            [this](const QString& listener) { m_listenerWatcher.removeWatchedService(listener); });
}

PanelTitleService::~PanelTitleService()
{
    if (m_connection) {
        m_connection->unregisterObject(objectPath);
    }
}

bool PanelTitleService::exportOn(QDBusConnection connection)
{
    if (m_connection || !connection.isConnected() ||
        !connection.registerObject(objectPath, this,
                                   QDBusConnection::ExportAllSlots |
                                       QDBusConnection::ExportAllSignals)) {
        return false;
    }
    m_hostWatcher.setConnection(connection);
    m_listenerWatcher.setConnection(connection);
    m_connection = std::move(connection);
    return true;
}

DBusTitleRuns PanelTitleService::runsOf(const PanelTitle& title)
{
    DBusTitleRuns runs;
    runs.reserve(static_cast<qsizetype>(title.runs.size()));
    for (const PanelTitle::Run& run : title.runs) {
        const std::string_view role = PanelTitle::roleName(run.role);
        runs.append({QString::fromStdString(run.text),
                     QString::fromLatin1(role.data(), static_cast<qsizetype>(role.size()))});
    }
    return runs;
}

bool PanelTitleService::fromThisUser()
{
    return acceptOnlyThisUser(*this,
                              QStringLiteral("Only the user who runs Nimbrel may ask its panel"));
}

QString PanelTitleService::GetTitle(DBusTitleRuns& runs, QString& guide)
{
    if (!fromThisUser()) {
        return {};
    }
    addCallerAsListener();
    runs = runsOf(m_manager.panelTitle());
    guide = QString::fromStdString(m_manager.panelTitle().guide);
    return QString::fromStdString(m_manager.panelTitle().text);
}

QString PanelTitleService::GetToolTip()
{
    if (!fromThisUser()) {
        return {};
    }
    addCallerAsListener();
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
        m_hostWatcher.addWatchedService(message().service());
        addCallerAsListener();
        hostsChanged();
    }
}

void PanelTitleService::UnregisterTitleHost()
{
    if (fromThisUser() && calledFromDBus()) {
        m_hostWatcher.removeWatchedService(message().service());
        hostsChanged();
    }
}

void PanelTitleService::addCallerAsListener()
{
    if (calledFromDBus() && !m_listenerWatcher.watchedServices().contains(message().service())) {
        m_listenerWatcher.addWatchedService(message().service());
    }
}

bool PanelTitleService::hasListeners() const
{
    return !m_listenerWatcher.watchedServices().isEmpty();
}

void PanelTitleService::hostsChanged()
{
    m_manager.setShownElsewhere(!m_hostWatcher.watchedServices().isEmpty());
}

} // namespace nimbrel
