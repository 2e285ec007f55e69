// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace nimbrel {

// What the kernel says that usage recording needs beyond the counters.
struct LinuxUsageSources {
    LinuxUsageSources() = delete;

    // /proc/sys/kernel/random/boot_id: new at every boot, so counters read under another one
    // started again from zero. Empty when it cannot be read (every reading then looks like a new
    // boot, which credits at most what the link could carry).
    static std::string bootIdentity();
    // The most the link carries each way, in bytes a second, from its speed in sysfs; the
    // accountant's ceiling for links that tell none (Wi-Fi, tunnels, loopback).
    static double linkCapacityBytesPerSecond(const std::string& interface);
};

} // namespace nimbrel
