// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "LinuxUsageSources.h"

#include "base/FileContents.h"
#include "usage/UsageAccountant.h"

#include <charconv>

namespace nimbrel {

namespace {

std::string firstLine(const std::string& text)
{
    return text.substr(0, text.find('\n'));
}

} // namespace

std::string LinuxUsageSources::bootIdentity()
{
    const auto contents = FileContents::read("/proc/sys/kernel/random/boot_id");
    return contents.ok() ? firstLine(contents.bytes) : std::string();
}

double LinuxUsageSources::linkCapacityBytesPerSecond(const std::string& interface)
{
    // A name from the kernel, but it becomes part of a path: nothing that climbs out of the
    // folder.
    if (interface.empty() || interface.find('/') != std::string::npos || interface == "." ||
        interface == "..") {
        return UsageAccountant::unknownLinkBytesPerSecond;
    }
    const auto contents = FileContents::read("/sys/class/net/" + interface + "/speed");
    long megabits = 0;
    const std::string line = contents.ok() ? firstLine(contents.bytes) : std::string();
    const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), megabits);
    // Links that do not know say -1, or refuse the read.
    if (error != std::errc() || megabits <= 0) {
        return UsageAccountant::unknownLinkBytesPerSecond;
    }
    return static_cast<double>(megabits) * 1e6 / 8;
}

} // namespace nimbrel
