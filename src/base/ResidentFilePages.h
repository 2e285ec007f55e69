// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace nimbrel {

// Which pages of this process's read-only file mappings (its libraries' code and constant data,
// the fonts it reads) are in memory. A passing task, such as a window opened once, brings in
// megabytes of them that then stay counted against the process until the system runs short;
// comparing with a reading taken before the task lets exactly those be handed back, and nothing
// the process uses all the time. Linux only; elsewhere, and where the kernel cannot tell, it
// reads nothing and hands back nothing.
class ResidentFilePages {
public:
    static ResidentFilePages read();

    // Asks the kernel to reclaim the pages that are in memory now but were not in `earlier`. Pages
    // other processes share stay where they are; the kernel may take a neighbour that it keeps in
    // one block with a named page, which comes back when it is next read. Returns how many pages
    // it named.
    static std::size_t releaseAddedSince(const ResidentFilePages& earlier);

    std::size_t count() const { return m_pages.size(); }

private:
    std::vector<std::uintptr_t> m_pages; // page addresses, ascending
    bool m_read = false;
};

} // namespace nimbrel
