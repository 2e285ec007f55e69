// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "LinkTable.h"

#include <cerrno>
#include <linux/rtnetlink.h>
#include <net/if.h>

namespace nimbrel {

// On failure the result is empty and `error` holds the code from the step that failed.
std::optional<LinkTable> LinkTable::open(int& error)
{
    // Subscribe before the first dump, so no change can fall between the two.
    auto notifications = netlink::NetlinkSocket::open(error, {RTNLGRP_LINK}, true);
    if (!notifications) {
        return std::nullopt;
    }
    // Dump replies come on a socket of their own, so draining the notifications cannot swallow
    // them.
    auto requests = netlink::NetlinkSocket::open(error);
    if (!requests) {
        return std::nullopt;
    }
    LinkTable table(std::move(*requests), std::move(*notifications));
    if ((error = table.reload()) != 0) {
        return std::nullopt;
    }
    return table;
}

LinkTable::LinkTable(netlink::NetlinkSocket requests, netlink::NetlinkSocket notifications)
    : m_requests(std::move(requests)), m_notifications(std::move(notifications))
{}

LinkTable::Link LinkTable::linkFrom(const netlink::LinkMessage& message)
{
    LinkFacts facts;
    facts.name = message.name;
    facts.isLoopback = (message.flags & IFF_LOOPBACK) != 0;
    facts.hardwareType = message.hardwareType;
    facts.kind = message.kind;
    // Sysfs is consulted only when the message names no kind and the link is not loopback.
    if (!facts.kind && !facts.isLoopback) {
        LinuxLinkClassifier::probeSysfs(facts);
    }
    return Link{message.index, message.name, message.flags, LinuxLinkClassifier::classify(facts)};
}

void LinkTable::apply(Links& links, const netlink::Message& message)
{
    // The header's index is enough to remove a link; an unknown index changes nothing.
    if (message.type == RTM_DELLINK) {
        if (const auto header = netlink::readHeader<ifinfomsg>(message.payload)) {
            links.erase(static_cast<std::uint32_t>(header->ifi_index));
        }
        return;
    }
    if (message.type != RTM_NEWLINK) {
        return;
    }
    const auto link = netlink::parseLink(message.payload);
    if (!link) {
        return;
    }
    links.insert_or_assign(link->index, refreshed(links, *link));
}

LinkTable::Link LinkTable::refreshed(const Links& links, const netlink::LinkMessage& message)
{
    const auto known = links.find(message.index);
    // A known link with the same name keeps its classification and takes only the new flags, which
    // saves another probe. If index 3 changes from "eth0" to "lan0", it is classified afresh.
    if (known != links.end() && known->second.name == message.name) {
        Link kept = known->second;
        kept.flags = message.flags;
        return kept;
    }
    return linkFrom(message);
}

int LinkTable::update()
{
    const int error = m_notifications.drainNotifications(
        [this](const netlink::Message& m) { apply(m_links, m); });
    // ENOBUFS means the kernel dropped notifications, so the table can no longer be trusted to
    // follow single changes and is read again in full.
    if (error == ENOBUFS) {
        return reload();
    }
    return error;
}

int LinkTable::reload()
{
    // Whatever is queued is older than the dump that follows.
    (void)m_notifications.drainNotifications([](const netlink::Message&) {});
    std::vector<netlink::LinkMessage> messages;
    // Changes made during the dump stay queued for the next update().
    const int error = netlink::dumpLinks(m_requests, false, messages);
    Links fresh;
    for (const auto& message : messages) {
        fresh.insert_or_assign(message.index, refreshed(m_links, message));
    }
    // A failed dump may be incomplete, so the old table stays. A good one replaces it whole, which
    // also drops links that have gone.
    if (error == 0) {
        m_links = std::move(fresh);
    }
    return error;
}

const LinkTable::Link* LinkTable::find(std::uint32_t index) const
{
    // The pointer refers into the table, so do not keep it across an update().
    const auto found = m_links.find(index);
    return found == m_links.end() ? nullptr : &found->second;
}

} // namespace nimbrel
