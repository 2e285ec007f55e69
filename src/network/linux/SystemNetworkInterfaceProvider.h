// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "network/NetworkInterfaceProviding.h"

#include <memory>

namespace nimbrel {

// Every interface's 64-bit byte counters from the kernel over rtnetlink.
//
// A reading is one small statistics dump (RTM_GETSTATS); names, flags and kinds come from a table
// of links that the kernel's link notifications keep current, so the once-a-second path neither
// dumps every link's full description nor reads sysfs.
class SystemNetworkInterfaceProvider : public NetworkInterfaceProviding {
public:
    SystemNetworkInterfaceProvider();
    ~SystemNetworkInterfaceProvider() override;

    // Reads on the caller's thread; the kernel answers at once.
    QCoro::Task<std::vector<NetworkInterfaceStatistics>> currentInterfaceStatistics() override;

    // The same reading, synchronously. Throws NetworkInterfaceProviderError.
    std::vector<NetworkInterfaceStatistics> readStatistics();

    // A reading that keeps nothing between calls: one full link dump. Throws
    // NetworkInterfaceProviderError.
    static std::vector<NetworkInterfaceStatistics> readSystemInterfaceStatistics();
    // The links present now, for a choice of the one to measure: software links (bridges,
    // tunnels, veth) as virtual, whatever they carry. Throws NetworkInterfaceProviderError.
    static std::vector<NetworkInterface> presentInterfaces();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace nimbrel
