#include "LinkTable.h"

#include <cerrno>
#include <linux/rtnetlink.h>
#include <net/if.h>

namespace nimbrel {

std::optional<LinkTable> LinkTable::open(int& error)
{
    // Subscribe before the first dump, so no change can fall between the two.
    auto notifications = netlink::NetlinkSocket::open(error, {RTNLGRP_LINK}, true);
    if (!notifications) {
        return std::nullopt;
    }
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
    if (!facts.kind && !facts.isLoopback) {
        LinuxLinkClassifier::probeSysfs(facts);
    }
    return Link{message.index, message.name, message.flags, LinuxLinkClassifier::classify(facts)};
}

void LinkTable::apply(const netlink::Message& message)
{
    if (message.type == RTM_DELLINK) {
        if (const auto header = netlink::readHeader<ifinfomsg>(message.payload)) {
            m_links.erase(static_cast<std::uint32_t>(header->ifi_index));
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
    const auto known = m_links.find(link->index);
    // A flags-only change keeps the classification; a rename or a new link is classified anew.
    if (known != m_links.end() && known->second.name == link->name) {
        known->second.flags = link->flags;
        return;
    }
    m_links.insert_or_assign(link->index, linkFrom(*link));
}

int LinkTable::update()
{
    const int error =
        m_notifications.drainNotifications([this](const netlink::Message& m) { apply(m); });
    if (error == ENOBUFS) {
        return reload();
    }
    return error;
}

int LinkTable::reload()
{
    // Whatever is queued is older than the dump that follows.
    (void)m_notifications.drainNotifications([](const netlink::Message&) {});
    std::unordered_map<std::uint32_t, Link> fresh;
    const auto request = netlink::linkDumpRequest(false);
    const int error = m_requests.dump(
        RTM_GETLINK, request,
        [&](const netlink::Message& message) {
            if (message.type != RTM_NEWLINK) {
                return;
            }
            if (const auto link = netlink::parseLink(message.payload)) {
                // Keep what we already know of an unchanged link rather than asking sysfs again.
                const auto known = m_links.find(link->index);
                if (known != m_links.end() && known->second.name == link->name) {
                    Link kept = known->second;
                    kept.flags = link->flags;
                    fresh.insert_or_assign(link->index, std::move(kept));
                } else {
                    fresh.insert_or_assign(link->index, linkFrom(*link));
                }
            }
        },
        [&] { fresh.clear(); });
    if (error == 0) {
        m_links = std::move(fresh);
    }
    return error;
}

const LinkTable::Link* LinkTable::find(std::uint32_t index) const
{
    const auto found = m_links.find(index);
    return found == m_links.end() ? nullptr : &found->second;
}

} // namespace nimbrel
