// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "SystemPathMonitorProvider.h"

#include "NetworkManagerMetered.h"
#include "PathStateReader.h"
#include "base/AppLogger.h"
#include "base/linux/NetlinkSocket.h"

#include <cstring>
#include <linux/rtnetlink.h>

#include <QObject>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

namespace nimbrel {

// Lives on the monitor thread: the subscription socket, its notifier and the reader.
class PathWatcher : public QObject {
public:
    PathWatcher(PathUpdateHandler handler, std::shared_ptr<std::atomic<bool>> cancelled)
        : m_handler(std::move(handler)), m_cancelled(std::move(cancelled))
    {}

    // Runs on the monitor thread.
    void start()
    {
        int error = 0;
        m_subscription = netlink::NetlinkSocket::open(
            error,
            {RTNLGRP_LINK, RTNLGRP_IPV4_IFADDR, RTNLGRP_IPV6_IFADDR, RTNLGRP_IPV4_ROUTE,
             RTNLGRP_IPV6_ROUTE, RTNLGRP_IPV4_RULE, RTNLGRP_IPV6_RULE},
            true);
        if (m_subscription) {
            m_reader = PathStateReader::open(error, networkManagerReportsMetered);
        }
        if (!m_subscription || !m_reader) {
            qCWarning(AppLogger::network()).noquote()
                << QStringLiteral("Cannot follow network changes: %1")
                       .arg(QString::fromLocal8Bit(std::strerror(error)));
            deliver(NetworkPathState::unsatisfied());
            return;
        }
        m_notifier = new QSocketNotifier(m_subscription->descriptor(), QSocketNotifier::Read, this);
        QObject::connect(m_notifier, &QSocketNotifier::activated, this, [this] { onChanges(); });
        m_retry.setSingleShot(true);
        m_retry.setInterval(retryMilliseconds);
        QObject::connect(&m_retry, &QTimer::timeout, this, [this] { readPath(); });
        readPath();
    }

private:
    static constexpr int retryMilliseconds = 200;

    void onChanges()
    {
        // What changed does not matter: the path is worked out afresh from the kernel's state,
        // which also covers notifications the kernel dropped (ENOBUFS).
        (void)m_subscription->drainNotifications([](const netlink::Message&) {});
        readPath();
    }

    // A reading that churn kept from completing keeps the last path, and is tried again soon,
    // in case no further change comes to prompt it.
    void readPath()
    {
        if (const auto state = m_reader->read()) {
            m_retry.stop();
            deliver(*state);
        } else if (!m_retry.isActive()) {
            m_retry.start();
        }
    }

    void deliver(const NetworkPathState& state)
    {
        if (!m_cancelled->load()) {
            m_handler(state);
        }
    }

    PathUpdateHandler m_handler;
    std::shared_ptr<std::atomic<bool>> m_cancelled;
    std::optional<netlink::NetlinkSocket> m_subscription;
    std::optional<PathStateReader> m_reader;
    QSocketNotifier* m_notifier = nullptr;
    QTimer m_retry{this};
};

SystemPathMonitorProvider::SystemPathMonitorProvider() = default;

SystemPathMonitorProvider::~SystemPathMonitorProvider()
{
    cancelMonitoring();
}

void SystemPathMonitorProvider::startMonitoring(QThread* queue, PathUpdateHandler pathUpdateHandler)
{
    std::lock_guard lock(m_mutex);
    cancelLocked();
    m_cancelled = std::make_shared<std::atomic<bool>>(false);
    m_monitor = new PathWatcher(std::move(pathUpdateHandler), m_cancelled);
    m_monitor->moveToThread(queue);
    QMetaObject::invokeMethod(
        m_monitor, [monitor = m_monitor] { monitor->start(); }, Qt::QueuedConnection);
}

void SystemPathMonitorProvider::cancelMonitoring()
{
    std::lock_guard lock(m_mutex);
    cancelLocked();
}

void SystemPathMonitorProvider::cancelLocked()
{
    if (!m_monitor) {
        return;
    }
    // Nothing is delivered from now on, even by a reading already under way.
    m_cancelled->store(true);
    m_monitor->deleteLater();
    m_monitor = nullptr;
}

} // namespace nimbrel
