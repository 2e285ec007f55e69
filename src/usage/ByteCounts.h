// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace nimbrel {

// Bytes in each direction: received is download, transmitted is upload.
struct ByteCounts {
    std::uint64_t downloadBytes = 0;
    std::uint64_t uploadBytes = 0;

    std::uint64_t total() const { return downloadBytes + uploadBytes; }

    ByteCounts& operator+=(const ByteCounts& other)
    {
        downloadBytes += other.downloadBytes;
        uploadBytes += other.uploadBytes;
        return *this;
    }

    friend bool operator==(const ByteCounts&, const ByteCounts&) = default;
};

} // namespace nimbrel
