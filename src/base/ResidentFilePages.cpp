// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ResidentFilePages.h"

#include "FileContents.h"
#include "TextLines.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

#ifndef MADV_PAGEOUT
#define MADV_PAGEOUT 21 // Linux 5.4
#endif

namespace nimbrel {

namespace {

struct Range {
    std::uintptr_t start;
    std::uintptr_t end;
};

// The read-only mappings of files: code, constant data, fonts. Writable and anonymous memory is
// the allocator's to return.
std::vector<Range> readOnlyFileMappings()
{
    std::vector<Range> ranges;
    const std::string maps = FileContents::read("/proc/self/maps").bytes;
    for (const std::string_view view : splitLines(maps)) {
        const std::string line(view);
        unsigned long start = 0;
        unsigned long end = 0;
        char permissions[5] = {};
        if (std::sscanf(line.c_str(), "%lx-%lx %4s", &start, &end, permissions) != 3) {
            continue;
        }
        if (permissions[1] == 'w' || line.find(" /") == std::string::npos) {
            continue;
        }
        ranges.push_back({start, end});
    }
    return ranges;
}

// The present pages of `ranges`, from the page map (bit 63 of each page's entry). False when
// the page map cannot be read.
template <typename Visit>
bool forEachPresentPage(const std::vector<Range>& ranges, Visit visit)
{
    const int pagemap = ::open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    if (pagemap < 0) {
        return false;
    }
    const auto pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    std::vector<std::uint64_t> entries;
    for (const Range& range : ranges) {
        const std::size_t pages = (range.end - range.start) / pageSize;
        entries.resize(pages);
        const auto offset = static_cast<off_t>(range.start / pageSize * sizeof(std::uint64_t));
        const ssize_t read =
            ::pread(pagemap, entries.data(), pages * sizeof(std::uint64_t), offset);
        if (read <= 0) {
            continue;
        }
        const auto readPages = static_cast<std::size_t>(read) / sizeof(std::uint64_t);
        for (std::size_t page = 0; page < readPages; ++page) {
            if (entries[page] >> 63) {
                visit(range.start + page * pageSize);
            }
        }
    }
    ::close(pagemap);
    return true;
}

} // namespace

ResidentFilePages ResidentFilePages::read()
{
    ResidentFilePages resident;
    resident.m_read = forEachPresentPage(readOnlyFileMappings(), [&resident](std::uintptr_t page) {
        resident.m_pages.push_back(page);
    });
    std::sort(resident.m_pages.begin(), resident.m_pages.end());
    return resident;
}

std::size_t ResidentFilePages::releaseAddedSince(const ResidentFilePages& earlier)
{
    if (!earlier.m_read) {
        return 0; // without a reading from before, everything would look new
    }
    const auto pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    std::size_t released = 0;
    Range run{0, 0};
    const auto flush = [&] {
        if (run.end > run.start) {
            // Advice only: an older kernel that does not know it changes nothing.
            (void)::madvise(reinterpret_cast<void*>(run.start), run.end - run.start, MADV_PAGEOUT);
            released += (run.end - run.start) / pageSize;
        }
        run = {0, 0};
    };
    forEachPresentPage(readOnlyFileMappings(), [&](std::uintptr_t page) {
        if (std::binary_search(earlier.m_pages.begin(), earlier.m_pages.end(), page)) {
            return;
        }
        if (page != run.end) {
            flush();
            run.start = page;
        }
        run.end = page + pageSize;
    });
    flush();
    return released;
}

} // namespace nimbrel
