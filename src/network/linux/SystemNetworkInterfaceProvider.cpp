// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "SystemNetworkInterfaceProvider.h"

#include "LinkTable.h"

#include <cerrno>
#include <linux/rtnetlink.h>
#include <mutex>
#include <net/if.h>
#include <optional>

#include <QAbstractEventDispatcher>
#include <QSocketNotifier>
#include <QThread>

namespace nimbrel {

namespace {

NetworkInterfaceStatistics record(const LinkTable::Link& link, std::uint64_t received,
                                  std::uint64_t transmitted, WallClock::time_point timestamp,
                                  std::uint64_t monotonic)
{
    return NetworkInterfaceStatistics(
        link.name, link.index == 0 ? std::nullopt : std::optional(link.index),
        link.classification.type, received, transmitted, (link.flags & IFF_UP) != 0,
        (link.flags & IFF_RUNNING) != 0, (link.flags & IFF_LOOPBACK) != 0,
        link.classification.isVirtual, timestamp, monotonic);
}

[[noreturn]] void fail(int error)
{
    throw NetworkInterfaceProviderError::enumerationFailed(error);
}

} // namespace

struct SystemNetworkInterfaceProvider::State {
    std::mutex mutex;
    std::optional<LinkTable> table;
    // Says when link notifications wait, so that a reading receives them only then, rather than
    // asking the socket every second for what is almost never there. Disabled from the moment
    // they wait until a reading has received them.
    std::unique_ptr<QSocketNotifier> notifier;
    std::optional<netlink::NetlinkSocket> socket;
    std::vector<netlink::LinkStatisticsMessage> counters;
    // Kernels before 4.7 have no statistics dump; they get the full link dump every time.
    bool statisticsDumpUnsupported = false;

    std::vector<NetworkInterfaceStatistics> read();
    int dumpCounters();
    int updateTable();
    void watchNotifications();
};

int SystemNetworkInterfaceProvider::State::dumpCounters()
{
    counters.clear();
    const auto request = netlink::linkStatisticsDumpRequest();
    return socket->dump(
        RTM_GETSTATS, request,
        [this](const netlink::Message& message) {
            if (message.type != RTM_NEWSTATS) {
                return;
            }
            if (const auto entry = netlink::parseLinkStatistics(message.payload)) {
                counters.push_back(*entry);
            }
        },
        [this] { counters.clear(); });
}

// On the reading thread, if it has an event loop; otherwise each reading asks the socket.
void SystemNetworkInterfaceProvider::State::watchNotifications()
{
    notifier.reset();
    if (!QAbstractEventDispatcher::instance()) {
        return;
    }
    notifier =
        std::make_unique<QSocketNotifier>(table->notificationDescriptor(), QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, [this] {
        // Until they are received: a waiting notification would wake the loop on every turn.
        std::lock_guard lock(mutex);
        notifier->setEnabled(false);
    });
}

int SystemNetworkInterfaceProvider::State::updateTable()
{
    const bool watched = notifier && notifier->thread() == QThread::currentThread();
    if (watched && notifier->isEnabled()) {
        return 0;
    }
    const int error = table->update();
    if (watched) {
        notifier->setEnabled(true);
    }
    return error;
}

std::vector<NetworkInterfaceStatistics> SystemNetworkInterfaceProvider::State::read()
{
    std::lock_guard lock(mutex);
    if (statisticsDumpUnsupported) {
        return readSystemInterfaceStatistics();
    }
    int error = 0;
    if (!table) {
        if (!(table = LinkTable::open(error))) {
            fail(error);
        }
        watchNotifications();
    }
    if (!socket && !(socket = netlink::NetlinkSocket::open(error))) {
        fail(error);
    }
    if ((error = updateTable()) != 0) {
        notifier.reset();
        table.reset();
        fail(error);
    }
    error = dumpCounters();
    if (error == EOPNOTSUPP || error == EINVAL) {
        statisticsDumpUnsupported = true;
        return readSystemInterfaceStatistics();
    }
    if (error != 0) {
        socket.reset();
        fail(error);
    }
    const auto timestamp = WallClock::now();
    const auto monotonic = monotonicNowNanoseconds();

    std::vector<NetworkInterfaceStatistics> result;
    result.reserve(counters.size());
    bool reloaded = false;
    for (const auto& entry : counters) {
        const LinkTable::Link* link = table->find(entry.index);
        if (!link && !reloaded) {
            // A link newer than the notifications we have read so far.
            reloaded = true;
            if ((error = table->reload()) != 0) {
                notifier.reset();
                table.reset();
                fail(error);
            }
            link = table->find(entry.index);
        }
        if (link) {
            result.push_back(
                record(*link, entry.receivedBytes, entry.transmittedBytes, timestamp, monotonic));
        }
    }
    return result;
}

SystemNetworkInterfaceProvider::SystemNetworkInterfaceProvider()
    : m_state(std::make_unique<State>())
{}

SystemNetworkInterfaceProvider::~SystemNetworkInterfaceProvider() = default;

std::vector<NetworkInterfaceStatistics> SystemNetworkInterfaceProvider::readStatistics()
{
    return m_state->read();
}

QCoro::Task<std::vector<NetworkInterfaceStatistics>>
SystemNetworkInterfaceProvider::currentInterfaceStatistics()
{
    // One small statistics dump that the kernel answers at once (about 10 µs for a few
    // interfaces, under 1 ms for a thousand): handing it to a pool thread and back costs more
    // CPU and context switches than the read itself.
    co_return m_state->read();
}

std::vector<NetworkInterfaceStatistics>
SystemNetworkInterfaceProvider::readSystemInterfaceStatistics()
{
    int error = 0;
    auto socket = netlink::NetlinkSocket::open(error);
    if (!socket) {
        fail(error);
    }
    std::vector<netlink::LinkMessage> links;
    error = netlink::dumpLinks(*socket, true, links);
    if (error != 0) {
        fail(error);
    }
    const auto timestamp = WallClock::now();
    const auto monotonic = monotonicNowNanoseconds();
    std::vector<NetworkInterfaceStatistics> result;
    result.reserve(links.size());
    for (const auto& message : links) {
        result.push_back(record(LinkTable::linkFrom(message), message.receivedBytes.value_or(0),
                                message.transmittedBytes.value_or(0), timestamp, monotonic));
    }
    return result;
}

std::vector<NetworkInterface> SystemNetworkInterfaceProvider::presentInterfaces()
{
    std::vector<NetworkInterface> present;
    for (const auto& statistics : readSystemInterfaceStatistics()) {
        present.emplace_back(statistics.name(), statistics.index(),
                             statistics.isVirtual() && !statistics.isLoopback()
                                 ? NetworkInterface::InterfaceType::virtual_
                                 : statistics.type());
    }
    return present;
}

} // namespace nimbrel
