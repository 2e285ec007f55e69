// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/linux/NetlinkAttributes.h"

#include <linux/netlink.h>

namespace nimbrel::netlink {

// Indexes netlink attributes by type in one walk at construction, so that later lookups only
// consult the table. The entries are views into the caller's bytes, which must stay in place and
// unchanged while the table is used; only the text lookup returns a copy.
AttributeTable::AttributeTable(Bytes attributes, std::uint16_t maximumType)
    : m_table(static_cast<std::size_t>(maximumType) + 1)
{
    while (!attributes.empty()) {
        if (attributes.size() < sizeof(nlattr)) {
            m_truncated = true;
            return;
        }
        nlattr header;
        std::memcpy(&header, attributes.data(), sizeof header);
        if (header.nla_len < sizeof(nlattr) || header.nla_len > attributes.size()) {
            m_truncated = true;
            return;
        }
        // The top bits of the type field are flags (nested, byte order); left in, they would push
        // a known type past the maximum.
        const std::uint16_t type = header.nla_type & NLA_TYPE_MASK;
        if (type <= maximumType && !m_table[type]) {
            m_table[type] = attributes.subspan(NLA_HDRLEN, header.nla_len - NLA_HDRLEN);
        }
        // The length excludes padding, so a length of 7 advances by 8. The last attribute may lack
        // its padding, hence the check before subspan.
        const std::size_t advance = NLA_ALIGN(header.nla_len);
        if (advance >= attributes.size()) {
            return;
        }
        attributes = attributes.subspan(advance);
    }
}

std::optional<Bytes> AttributeTable::get(std::uint16_t type) const
{
    return type < m_table.size() ? m_table[type] : std::nullopt;
}

std::optional<std::string> AttributeTable::string(std::uint16_t type) const
{
    const auto payload = get(type);
    if (!payload) {
        return std::nullopt;
    }
    const auto* begin = reinterpret_cast<const char*>(payload->data());
    const auto* terminator = static_cast<const char*>(std::memchr(begin, '\0', payload->size()));
    if (!terminator) {
        return std::nullopt;
    }
    return std::string(begin, terminator);
}

Bytes attributesAfter(Bytes payload, std::size_t headerSize)
{
    const std::size_t offset = NLMSG_ALIGN(headerSize);
    return offset >= payload.size() ? Bytes{} : payload.subspan(offset);
}

} // namespace nimbrel::netlink
