// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
// The pages a passing task brings in are handed back, and the ones in memory before it stay: two
// files mapped read-only, one read before the first reading, the other after it. (Two files, as
// libraries are: the kernel may keep a file's pages in one large block, which goes as a whole.)
#include "base/ResidentFilePages.h"

#include "support/TemporaryDirectory.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace nimbrel;

namespace {

const std::size_t pageSize = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
constexpr std::size_t pages = 16;

// A file of `pages` pages, written out (clean, as a library's pages are), mapped read-only.
const unsigned char* mappedFile(const std::filesystem::path& path)
{
    std::ofstream(path, std::ios::binary) << std::string(pages * pageSize, 'x');
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) {
        return nullptr;
    }
    ::fsync(file);
    void* mapping = ::mmap(nullptr, pages * pageSize, PROT_READ, MAP_PRIVATE, file, 0);
    ::close(file);
    return mapping == MAP_FAILED ? nullptr : static_cast<const unsigned char*>(mapping);
}

void readAll(const unsigned char* mapping)
{
    volatile unsigned sum = 0;
    for (std::size_t page = 0; page < pages; ++page) {
        sum = sum + mapping[page * pageSize];
    }
}

// How many of the mapping's pages this process has in memory.
std::size_t present(const unsigned char* mapping)
{
    std::size_t count = 0;
    const int pagemap = ::open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    for (std::size_t page = 0; page < pages; ++page) {
        std::uint64_t entry = 0;
        const auto address = reinterpret_cast<std::uintptr_t>(mapping) + page * pageSize;
        if (::pread(pagemap, &entry, sizeof entry,
                    static_cast<off_t>(address / pageSize * sizeof entry)) == sizeof entry) {
            count += (entry >> 63) != 0;
        }
    }
    ::close(pagemap);
    return count;
}

TEST(ResidentFilePages, WhatATaskBroughtInGoesAndWhatWasThereStays)
{
    nimbrel::testing::TemporaryDirectory folder;
    const unsigned char* used = mappedFile(folder.path() / "used");
    const unsigned char* brought = mappedFile(folder.path() / "brought");
    ASSERT_TRUE(used && brought);

    readAll(used);
    const ResidentFilePages before = ResidentFilePages::read();
    EXPECT_GE(before.count(), pages);
    readAll(brought);
    ASSERT_EQ(present(used), pages);
    ASSERT_EQ(present(brought), pages);

    EXPECT_GE(ResidentFilePages::releaseAddedSince(before), pages);
    if (present(brought) == pages &&
        ::madvise(const_cast<unsigned char*>(brought), pageSize, 21) != 0 && errno == EINVAL) {
        GTEST_SKIP() << "this kernel cannot reclaim pages on request (MADV_PAGEOUT, Linux 5.4)";
    }
    EXPECT_EQ(present(used), pages) << "in memory before the task";
    EXPECT_EQ(present(brought), 0u) << "brought in by the task";
    // What was handed back reads the same when it is needed again.
    EXPECT_EQ(brought[(pages - 1) * pageSize], 'x');

    ::munmap(const_cast<unsigned char*>(used), pages * pageSize);
    ::munmap(const_cast<unsigned char*>(brought), pages * pageSize);
}

} // namespace
