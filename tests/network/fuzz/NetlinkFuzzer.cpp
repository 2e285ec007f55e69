// libFuzzer target for everything that reads a datagram the kernel sent: the message walk, and
// the link, statistics and route replies with their attribute tables. Any bytes must be read
// without a crash, a leak or undefined behaviour.
#include "network/linux/NetlinkSocket.h"
#include "network/linux/RouteMessages.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace nimbrel::netlink;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Bytes datagram(reinterpret_cast<const std::byte*>(data), size);
    (void)forEachMessage(datagram, [size](std::uint16_t, std::uint16_t, std::uint32_t,
                                          std::uint32_t, Bytes payload) {
        if (payload.size() > size) {
            std::abort(); // a payload larger than the datagram it came in
        }
        if (const auto link = parseLink(payload); link && link->name.size() > payload.size()) {
            std::abort();
        }
        (void)parseLinkStatistics(payload);
        (void)parseRouteOutputInterface(payload);
        return true;
    });
    return 0;
}
