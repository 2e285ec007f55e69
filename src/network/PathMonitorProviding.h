// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "NetworkPathState.h"

#include <functional>

class QThread;

namespace nimbrel {

using PathUpdateHandler = std::function<void(const NetworkPathState&)>;

// A source of network path states: once started it calls the handler, on the given thread, with
// the current path soon after the start and then on every change, until cancelled.
class PathMonitorProviding {
public:
    virtual ~PathMonitorProviding() = default;

    virtual void startMonitoring(QThread* queue, PathUpdateHandler pathUpdateHandler) = 0;
    virtual void cancelMonitoring() = 0;
};

} // namespace nimbrel
