// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "LinuxLinkClassifier.h"
#include "RouteMessages.h"
#include "base/linux/NetlinkSocket.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

namespace nimbrel {

// The kernel's links by index, with what we concluded about each: name, flags and kind. Filled
// by a link dump and kept current by the kernel's link notifications, so that a reading of the
// counters needs only the small statistics dump.
class LinkTable {
public:
    struct Link {
        std::uint32_t index;
        std::string name;
        std::uint32_t flags;
        LinkClassification classification;
    };

    // On failure returns nothing and sets `error`.
    static std::optional<LinkTable> open(int& error);

    // Applies the notifications that arrived since the last call; reloads everything when the
    // kernel dropped some. Returns 0 or an errno.
    int update();
    // Reloads every link from a fresh dump. Returns 0 or an errno.
    int reload();
    // Readable when notifications wait for update().
    int notificationDescriptor() const { return m_notifications.descriptor(); }

    using Links = std::unordered_map<std::uint32_t, Link>;

    const Link* find(std::uint32_t index) const;
    const Links& links() const { return m_links; }

    // What a link message says, classified; sysfs is asked only for links without a kind.
    static Link linkFrom(const netlink::LinkMessage& message);
    // Applies one link notification (a new, changed or deleted link) to `links`; anything else,
    // or a message that cannot be read, leaves them as they are.
    static void apply(Links& links, const netlink::Message& message);

private:
    LinkTable(netlink::NetlinkSocket requests, netlink::NetlinkSocket notifications);
    // What we know of the link already, with its new flags, when only the flags can have
    // changed; a new or renamed link is classified anew (which may read sysfs).
    static Link refreshed(const Links& links, const netlink::LinkMessage& message);

    netlink::NetlinkSocket m_requests;
    netlink::NetlinkSocket m_notifications;
    Links m_links;
};

} // namespace nimbrel
