// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "network/PathMonitorProviding.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace nimbrel {

class PathWatcher;

// Follows the kernel's links, addresses, routes and routing rules (IPv4 and IPv6) over rtnetlink.
// After each burst of changes the path is worked out afresh (linux/PathStateReader) and handed to
// the handler on the given thread.
class SystemPathMonitorProvider : public PathMonitorProviding {
public:
    SystemPathMonitorProvider();
    ~SystemPathMonitorProvider() override;

    void startMonitoring(QThread* queue, PathUpdateHandler pathUpdateHandler) override;
    void cancelMonitoring() override;

private:
    void cancelLocked();

    std::mutex m_mutex;
    PathWatcher* m_monitor = nullptr;
    std::shared_ptr<std::atomic<bool>> m_cancelled;
};

} // namespace nimbrel
