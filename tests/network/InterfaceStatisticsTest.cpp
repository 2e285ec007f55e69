// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "network/InterfaceClassification.h"
#include "network/MockNetworkInterfaceProvider.h"
#include "network/linux/LinuxLinkClassifier.h"
#include "support/AsyncTesting.h"
#include "support/TemporaryDirectory.h"

#include <fstream>
#include <linux/if_arp.h>
#include <unordered_set>

#include <QCoroTask>
#include <gtest/gtest.h>

using namespace nimbrel;
using Type = NetworkInterface::InterfaceType;

// Checks how interface records are judged usable, converted and sorted into types, from three
// sides: the record class itself, classification by name, and classification from kernel facts,
// which are given directly or read from a sysfs tree built here. The classifier tests run tables
// of cases through a loop, and each expectation prints the name or description of its case, so a
// failure points at its row. The last test drives the mock provider through a list, a lasting
// error and an empty list, and counts its calls along the way.
TEST(NetworkInterfaceStatistics, UsabilityAndConversion)
{
    // The trailing flags are up, running, loopback and virtual. Being virtual does not cost a
    // record its usability, whereas the loopback flag on lo and the missing running flag on wwan0
    // below each do.
    const NetworkInterfaceStatistics virtualUp("utun3", 9, Type::virtual_, 5, 6, true, true, false,
                                               true);
    EXPECT_TRUE(virtualUp.isUsable());
    // The byte counts 5 and 6 have no counterpart in the converted value; name, index, type and
    // usability are what carries over.
    EXPECT_EQ(virtualUp.toNetworkInterface(), NetworkInterface("utun3", 9, Type::virtual_, true));

    const NetworkInterfaceStatistics loopback("lo", 1, Type::loopback, 0, 0, true, true, true);
    EXPECT_FALSE(loopback.isUsable());
    const NetworkInterfaceStatistics notRunning("wwan0", 4, Type::cellular, 0, 0, true, false);
    EXPECT_FALSE(notRunning.isUsable());
    EXPECT_FALSE(notRunning.toNetworkInterface().isUsable());

    // The defaults read the clocks now; two records read at different instants differ.
    const NetworkInterfaceStatistics a("eth0", std::nullopt);
    const NetworkInterfaceStatistics b("eth0", std::nullopt);
    EXPECT_EQ(a.id(), "eth0");
    EXPECT_TRUE(a.isUp() && a.isRunning() && !a.isLoopback() && !a.isVirtual());
    EXPECT_NE(a, b);
    // Hash and equality have to agree: a goes in twice and collapses to one entry, while b, which
    // differs only in its times, stays a second one.
    EXPECT_EQ(std::unordered_set<NetworkInterfaceStatistics>({a, a, b}).size(), 2u);
}

// The naming rules of platforms that name interfaces after their role.
TEST(InterfaceClassification, ByName)
{
    struct Case {
        const char* name;
        bool isLoopbackFlag;
        // Serves twice: as the expected answer of isVirtualInterface and as an input to
        // classifyInterface.
        bool isVirtual;
        Type type;
    };
    // Two rows fix the order of the rules. "utun0" with the loopback flag is loopback although its
    // name is a virtual one, and "lo" is loopback by name even without the flag. "Utun1" shows
    // that prefixes are matched with regard to case.
    const Case cases[] = {
        {"lo0", true, false, Type::loopback},       {"en0", false, false, Type::wifi},
        {"utun3", false, true, Type::virtual_},     {"pdp_ip0", false, false, Type::cellular},
        {"bridge100", false, true, Type::virtual_}, {"ap1", false, false, Type::other},
        {"llw0", false, true, Type::virtual_},      {"awdl0", false, true, Type::virtual_},
        {"utun0", true, true, Type::loopback},      {"lo", false, false, Type::loopback},
        {"ppp0", false, true, Type::virtual_},      {"Utun1", false, false, Type::other},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(InterfaceClassification::isVirtualInterface(c.name), c.isVirtual) << c.name;
        EXPECT_EQ(InterfaceClassification::classifyInterface(c.name, c.isLoopbackFlag, c.isVirtual),
                  c.type)
            << c.name;
    }
    // A cellular name is cellular even when something marked it virtual.
    EXPECT_EQ(InterfaceClassification::classifyInterface("pdp_ip1", false, true), Type::cellular);
}

// What the Linux kernel says about a link decides its kind.
TEST(LinuxLinkClassifier, FromKernelFacts)
{
    struct Case {
        const char* description;
        // Filled in order: name, loopback flag, ARPHRD hardware type, link kind, wireless, WWAN.
        LinkFacts facts;
        Type type;
        bool isVirtual;
    };
    // No single fact is enough. The wired NIC, the Wi-Fi card and the veth all report ARPHRD_ETHER
    // and are told apart by the wireless flag or the link kind. Having a kind does not by itself
    // mean virtual either: "wwan" gives a cellular link that is not virtual.
    const Case cases[] = {
        {"wired NIC",
         {"enp3s0", false, ARPHRD_ETHER, std::nullopt, false, false},
         Type::ethernet,
         false},
        {"old-style wired name",
         {"eth0", false, ARPHRD_ETHER, std::nullopt, false, false},
         Type::ethernet,
         false},
        {"Wi-Fi", {"wlp2s0", false, ARPHRD_ETHER, std::nullopt, true, false}, Type::wifi, false},
        {"WWAN modem",
         {"wwan0", false, ARPHRD_NONE, std::nullopt, false, true},
         Type::cellular,
         false},
        {"wwan link kind",
         {"wwan0", false, ARPHRD_NONE, "wwan", false, false},
         Type::cellular,
         false},
        {"loopback",
         {"lo", true, ARPHRD_LOOPBACK, std::nullopt, false, false},
         Type::loopback,
         false},
        {"veth", {"veth12ab", false, ARPHRD_ETHER, "veth", false, false}, Type::virtual_, true},
        {"docker bridge",
         {"docker0", false, ARPHRD_ETHER, "bridge", false, false},
         Type::virtual_,
         true},
        {"tun", {"tun0", false, ARPHRD_NONE, "tun", false, false}, Type::virtual_, true},
        {"tap", {"tap0", false, ARPHRD_ETHER, "tun", false, false}, Type::virtual_, true},
        {"WireGuard", {"wg0", false, ARPHRD_NONE, "wireguard", false, false}, Type::virtual_, true},
        {"VLAN", {"eth0.10", false, ARPHRD_ETHER, "vlan", false, false}, Type::virtual_, true},
        {"unknown hardware",
         {"ib0", false, ARPHRD_INFINIBAND, std::nullopt, false, false},
         Type::other,
         false},
    };
    for (const Case& c : cases) {
        const auto result = LinuxLinkClassifier::classify(c.facts);
        EXPECT_EQ(result.type, c.type) << c.description;
        EXPECT_EQ(result.isVirtual, c.isVirtual) << c.description;
    }
}

TEST(LinuxLinkClassifier, ReadsSysfs)
{
    nimbrel::testing::TemporaryDirectory sysfs;
    // Either subdirectory is enough to make a link wireless, so wlan0 gets only "wireless" and
    // wlx1 only "phy80211".
    std::filesystem::create_directories(sysfs.path() / "wlan0" / "wireless");
    std::filesystem::create_directories(sysfs.path() / "wlx1" / "phy80211");
    std::filesystem::create_directories(sysfs.path() / "wwan0");
    // The DEVTYPE line is what marks a WWAN link; eth0 below has a uevent file without it. The
    // stream is a temporary, so the file is flushed and closed at the end of the statement, before
    // the probe reads it.
    std::ofstream(sysfs.path() / "wwan0" / "uevent")
        << "INTERFACE=wwan0\nIFINDEX=5\nDEVTYPE=wwan\n";
    std::filesystem::create_directories(sysfs.path() / "eth0");
    std::ofstream(sysfs.path() / "eth0" / "uevent") << "INTERFACE=eth0\nIFINDEX=2\n";

    struct Case {
        const char* name;
        bool wireless;
        bool wwan;
    };
    // "missing" has no directory, and ".." would lead out of the tree; for both, the two facts
    // must stay false.
    for (const Case& c :
         {Case{"wlan0", true, false}, Case{"wlx1", true, false}, Case{"wwan0", false, true},
          Case{"eth0", false, false}, Case{"missing", false, false}, Case{"..", false, false}}) {
        // Fresh facts for each case, so that a flag set for one name cannot carry over to the
        // next.
        LinkFacts facts;
        facts.name = c.name;
        LinuxLinkClassifier::probeSysfs(facts, sysfs.path());
        EXPECT_EQ(facts.isWireless, c.wireless) << c.name;
        EXPECT_EQ(facts.isWwan, c.wwan) << c.name;
    }
}

TEST(MockNetworkInterfaceProvider, ScriptsListsAndErrorsAndCountsEveryCall)
{
    const NetworkInterfaceStatistics en0("en0", 1, Type::wifi);
    MockNetworkInterfaceProvider provider({en0});
    EXPECT_EQ(nimbrel::testing::runTask(provider.currentInterfaceStatistics()), std::vector{en0});

    const auto error = NetworkInterfaceProviderError::enumerationFailed(12);
    provider.setError(error);
    // Two rounds, because a scripted error must last until it is cleared and not be used up by the
    // first call.
    for (int i = 0; i < 2; ++i) {
        try {
            (void)nimbrel::testing::runTask(provider.currentInterfaceStatistics());
            ADD_FAILURE() << "no error";
        } catch (const NetworkInterfaceProviderError& thrown) {
            EXPECT_EQ(thrown, error);
            // Errors compare by number as well as by kind: 12 differs from 13, and both differ
            // from an error of another kind.
            EXPECT_NE(thrown, NetworkInterfaceProviderError::enumerationFailed(13));
            EXPECT_NE(thrown, NetworkInterfaceProviderError::noInterfacesFound());
        }
    }
    // One call that returned and two that threw: failed calls count too.
    EXPECT_EQ(provider.callCount(), 3);
    // The error hides the list while it is set, so it is cleared first. An empty list is then a
    // plain answer, not an error.
    provider.setError(std::nullopt);
    provider.setStatistics({});
    EXPECT_TRUE(nimbrel::testing::runTask(provider.currentInterfaceStatistics()).empty());
    EXPECT_EQ(provider.callCount(), 4);
}
