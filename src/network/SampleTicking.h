// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <functional>

namespace nimbrel {

// What the sampling loop sleeps on: one wake-up at a time, `interval` after it was asked for.
// Belongs to the thread that uses it.
class SampleTicking {
public:
    virtual ~SampleTicking() = default;

    // Replaces any pending wake-up with one that calls `wake` after `interval`.
    virtual void schedule(std::chrono::nanoseconds interval, std::function<void()> wake) = 0;
    // Drops the pending wake-up, if any.
    virtual void cancel() = 0;
};

} // namespace nimbrel
