// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace nimbrel::testing {

// One datagram a real kernel sent, recorded once into `folder`/`name`; a test failure when it is
// missing or empty.
inline std::vector<std::byte> recordedReply(const std::string& folder, const std::string& name)
{
    std::ifstream file(folder + "/" + name, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(file), {}};
    if (bytes.empty()) {
        ADD_FAILURE() << "no recorded reply " << name;
    }
    std::vector<std::byte> buffer(bytes.size());
    std::memcpy(buffer.data(), bytes.data(), bytes.size());
    return buffer;
}

} // namespace nimbrel::testing
