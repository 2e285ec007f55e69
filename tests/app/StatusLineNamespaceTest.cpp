// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
// The status-line program in a network namespace of this test process (its programs inherit
// it) with peers in a second namespace: measuring a named interface, and asking NetworkManager
// on path changes. Needs root.
#include "network/linux/SystemNetworkInterfaceProvider.h"
#include "support/AsyncTesting.h"
#include "support/DatabaseLock.h"
#include "support/DiscardTarget.h"
#include "support/FakeNetworkManager.h"
#include "support/NetworkNamespace.h"
#include "support/SessionBus.h"
#include "support/TemporaryDirectory.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <signal.h>
#include <thread>
#include <unistd.h>

#include <QProcess>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using nimbrel::testing::DiscardTarget;
using nimbrel::testing::FakeNetworkManager;
using nimbrel::testing::NetworkNamespace;
using nimbrel::testing::PeerNamespace;
using nimbrel::testing::runEventLoopUntil;
using nimbrel::testing::SessionBus;
using nimbrel::testing::TemporaryDirectory;
using Json = nlohmann::json;
using namespace std::chrono_literals;

namespace {

// About 1 Mbit/s of UDP to `address`, as the interface counts it: 100 frames of 1 250 bytes a
// second (1 208 bytes of payload behind UDP, IPv4 and Ethernet headers). Sends fail while the
// route is gone; the flow goes on.
class SteadyFlow {
public:
    explicit SteadyFlow(const char* address) : m_target(address)
    {
        m_thread = std::thread([this] { run(); });
    }
    ~SteadyFlow()
    {
        m_running = false;
        m_thread.join();
    }

private:
    void run()
    {
        auto next = std::chrono::steady_clock::now();
        while (m_running) {
            (void)m_target.send(1208);
            next += 10ms;
            std::this_thread::sleep_until(next);
        }
    }

    DiscardTarget m_target;
    std::atomic<bool> m_running{true};
    std::thread m_thread;
};

class StatusLineNamespaceTest : public ::testing::Test {
protected:
    PeerNamespace peers{"nimbrel-line-" + std::to_string(::getpid()), "10.210"};
    TemporaryDirectory configHome;
    QProcess program;

    void SetUp() override
    {
        if (const auto reason = NetworkNamespace::unavailableReason()) {
            GTEST_SKIP() << *reason;
        }
        ASSERT_TRUE(peers.create());
    }

    void TearDown() override
    {
        if (program.state() != QProcess::NotRunning) {
            program.terminate();
            program.waitForFinished(5000);
        }
    }

    void addPair(const std::string& local, int subnet)
    {
        ASSERT_TRUE(peers.addPair(local, subnet));
    }

    void writePreferences(const Json& preferences)
    {
        std::filesystem::create_directories(configHome.path() / "nimbrel");
        std::ofstream(configHome.path() / "nimbrel/preferences.json") << preferences.dump();
    }

    QProcessEnvironment environment(const std::string& systemBus = {}) const
    {
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                           QString::fromStdString(configHome.path().string()));
        environment.insert(QStringLiteral("XDG_DATA_HOME"),
                           QString::fromStdString((configHome.path() / "data").string()));
        if (!systemBus.empty()) {
            environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"),
                               QString::fromStdString(systemBus));
        }
        return environment;
    }

    void startStatusLine(const QStringList& arguments, const std::string& systemBus = {})
    {
        program.setProcessEnvironment(environment(systemBus));
        program.start(QStringLiteral(NIMBREL_STATUS_LINE_PROGRAM), arguments);
        ASSERT_TRUE(program.waitForStarted(5000));
    }

    // The same, in a mount namespace of its own where `folder` is mounted read-only.
    void startStatusLineWithReadOnly(const std::filesystem::path& folder,
                                     const QStringList& arguments)
    {
        program.setProcessEnvironment(environment({}));
        program.start(QStringLiteral("unshare"),
                      QStringList{QStringLiteral("--mount"), QStringLiteral("--propagation"),
                                  QStringLiteral("private"), QStringLiteral("sh"),
                                  QStringLiteral("-c"),
                                  QStringLiteral("mount --bind \"$0\" \"$0\" && "
                                                 "mount -o remount,bind,ro \"$0\" && exec \"$@\""),
                                  QString::fromStdString(folder.string()),
                                  QStringLiteral(NIMBREL_STATUS_LINE_PROGRAM)} +
                          arguments);
        ASSERT_TRUE(program.waitForStarted(5000));
    }

    // The next JSON line for which `wanted` holds, within `timeout`; the last one read otherwise.
    Json nextLine(const std::function<bool(const Json&)>& wanted, std::chrono::seconds timeout)
    {
        Json last;
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            if (!runEventLoopUntil([&] { return program.canReadLine(); }, 2s)) {
                continue;
            }
            while (program.canReadLine()) {
                last = Json::parse(program.readLine().toStdString());
                if (wanted(last)) {
                    return last;
                }
            }
        }
        return last;
    }

    // The median upload rate of the next `count` measured lines of `interface`, in bits per
    // second.
    double medianUploadBits(const std::string& interface, int count)
    {
        std::vector<double> rates;
        while (static_cast<int>(rates.size()) < count) {
            const Json line = nextLine(
                [&](const Json& l) {
                    return l["interface"] == interface && l["uploadBytesPerSecond"] > 0.0;
                },
                10s);
            if (line.is_null() || line["interface"] != interface) {
                ADD_FAILURE() << "no measurement of " << interface << ": " << line.dump();
                return 0;
            }
            rates.push_back(line["uploadBytesPerSecond"].get<double>() * 8);
        }
        std::sort(rates.begin(), rates.end());
        return rates[rates.size() / 2];
    }
};

bool near(double measured, double expected)
{
    return std::abs(measured - expected) <= expected * 0.02;
}

} // namespace

// The route leads over veth0; the preferences name veth1, in bits. The flow on veth1 is what the
// line shows; once veth1 is deleted the line says so, and once it is back it is measured again.
TEST_F(StatusLineNamespaceTest, ANamedInterfaceIsMeasuredWhateverTheRouteSays)
{
    addPair("veth0", 1);
    addPair("veth1", 2);
    ASSERT_TRUE(NetworkNamespace::ip({"route", "add", "default", "via", "10.210.1.2"}));
    writePreferences({{"measuredInterface", "veth1"},
                      {"speedUnit", "bits"},
                      {"displayMode", "singleDirectionManual"},
                      {"manualDirection", "upload"},
                      {"singleDirectionArrowStyle", "withArrow"}});
    startStatusLine({QStringLiteral("--json")});

    {
        SteadyFlow flow("10.210.2.2");
        const double rate = medianUploadBits("veth1", 5);
        EXPECT_TRUE(near(rate, 1e6)) << rate << " bit/s";
        const Json line = nextLine([](const Json& l) { return l["interface"] == "veth1"; }, 5s);
        EXPECT_EQ(line["unit"], "bits");
        const std::string text = line["text"];
        EXPECT_TRUE(text.starts_with("↑ ") && (text.ends_with(" Mb/s") || text.ends_with(" Kb/s")))
            << text;
        // "1 Mb/s", "998.4 Kb/s": about a megabit, as the text says it.
        const double shown = std::stod(text.substr(std::string("↑ ").size()));
        EXPECT_TRUE(near(text.ends_with(" Mb/s") ? shown * 1e6 : shown * 1e3, 1e6)) << text;

        ASSERT_TRUE(NetworkNamespace::ip({"link", "del", "veth1"}));
        const Json gone = nextLine(
            [](const Json& l) { return l["interface"].is_null() && l["class"] == "disconnected"; },
            10s);
        EXPECT_EQ(gone["text"], "↑ 0 Kb/s") << gone.dump();
        // Then what was used today, which the flow made more than nothing.
        const std::string tooltip = gone["tooltip"];
        EXPECT_TRUE(tooltip.starts_with("↑ 0 Kb/s\nveth1 is not present\nToday: ") &&
                    !tooltip.ends_with("Today: 0 B · This month: 0 B"))
            << gone.dump();

        // Created anew, with a new index: found by its name and measured from a fresh start.
        addPair("veth1", 2);
        const double again = medianUploadBits("veth1", 5);
        EXPECT_TRUE(near(again, 1e6)) << again << " bit/s";
    }

    // --interface overrides the preferences for the run: the route's interface is not it.
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(10000));
    startStatusLine(
        {QStringLiteral("--json"), QStringLiteral("--interface"), QStringLiteral("veth0")});
    SteadyFlow flow("10.210.1.2");
    const double viaRoute = medianUploadBits("veth0", 3);
    EXPECT_TRUE(near(viaRoute, 1e6)) << viaRoute << " bit/s";
}

// The line asks NetworkManager whether the connection is metered each time the path changes,
// and keeps no D-Bus library loaded in between.
TEST_F(StatusLineNamespaceTest, AsksNetworkManagerOnEachPathChangeAndKeepsNoBusLibrary)
{
    SessionBus systemBus;
    if (!systemBus.address()) {
        GTEST_SKIP() << systemBus.unavailableReason();
    }
    FakeNetworkManager networkManager;
    networkManager.metered = 1;
    ASSERT_TRUE(networkManager.serveOn(*systemBus.address()));
    addPair("veth0", 1);
    ASSERT_TRUE(NetworkNamespace::ip({"route", "add", "default", "via", "10.210.1.2"}));
    startStatusLine({QStringLiteral("--json")}, *systemBus.address());
    const auto mapsBusLibrary = [&] {
        std::ifstream maps("/proc/" + std::to_string(program.processId()) + "/maps");
        const std::string mapped{std::istreambuf_iterator<char>(maps), {}};
        return mapped.find("libdbus-1") != std::string::npos;
    };

    ASSERT_TRUE(runEventLoopUntil([&] { return networkManager.questions >= 1; }, 10s));
    EXPECT_EQ(nextLine([](const Json& l) { return l["interface"] == "veth0"; }, 10s)["interface"],
              "veth0");
    EXPECT_TRUE(runEventLoopUntil([&] { return !mapsBusLibrary(); }, 5s))
        << "libdbus stays loaded after the question";

    // A new route is a new path: asked again, with the library loaded afresh.
    ASSERT_TRUE(NetworkNamespace::ip({"route", "del", "default"}));
    ASSERT_TRUE(NetworkNamespace::ip({"route", "add", "default", "via", "10.210.1.2"}));
    EXPECT_TRUE(runEventLoopUntil([&] { return networkManager.questions >= 2; }, 10s))
        << networkManager.questions << " questions";
    EXPECT_TRUE(runEventLoopUntil([&] { return !mapsBusLibrary(); }, 5s))
        << "libdbus stays loaded after the second question";
    EXPECT_EQ(nextLine([](const Json& l) { return l["interface"] == "veth0"; }, 10s)["interface"],
              "veth0");
}

namespace {

// The kernel's counters of `name` in this test's namespace, both ways.
std::uint64_t kernelBytes(const std::string& name)
{
    nimbrel::SystemNetworkInterfaceProvider provider;
    for (const auto& record : provider.readStatistics()) {
        if (record.name() == name) {
            return record.receivedBytes() + record.transmittedBytes();
        }
    }
    return 0;
}

// What `--usage --json` says was used over its days, both ways.
std::uint64_t reportedBytes(const QProcessEnvironment& environment)
{
    QProcess report;
    report.setProcessEnvironment(environment);
    report.start(QStringLiteral(NIMBREL_STATUS_LINE_PROGRAM),
                 {QStringLiteral("--usage"), QStringLiteral("--json")});
    if (!report.waitForFinished(10000) || report.exitCode() != 0) {
        ADD_FAILURE() << "--usage failed: " << report.readAllStandardError().toStdString();
        return 0;
    }
    const Json usage = Json::parse(report.readAllStandardOutput().toStdString());
    std::uint64_t sum = 0;
    for (const auto& day : usage["days"]) {
        sum += day["downloadBytes"].get<std::uint64_t>() + day["uploadBytes"].get<std::uint64_t>();
    }
    return sum;
}

} // namespace

// The usage counts the measured interface's bytes while the line runs, while it is stopped and
// after it was killed, once only while two lines run, and nothing absurd when the interface is
// created anew in between: `--usage --json` agrees with the kernel's counters.
TEST_F(StatusLineNamespaceTest, TheUsageAgreesWithTheKernelAcrossStopsKillsAndTwoLines)
{
    addPair("veth0", 1);
    ASSERT_TRUE(NetworkNamespace::ip({"route", "add", "default", "via", "10.210.1.2"}));
    const auto measuring = [&](QProcess& line) {
        line.setProcessEnvironment(environment());
        line.start(QStringLiteral(NIMBREL_STATUS_LINE_PROGRAM), {QStringLiteral("--json")});
        EXPECT_TRUE(line.waitForStarted(5000));
        // Its first line comes after its first reading of veth0.
        EXPECT_TRUE(runEventLoopUntil(
            [&] {
                while (line.canReadLine()) {
                    if (Json::parse(line.readLine().toStdString())["interface"] == "veth0") {
                        return true;
                    }
                }
                return false;
            },
            10s));
    };
    const auto flow = [](std::chrono::milliseconds time) {
        SteadyFlow steady("10.210.1.2");
        std::this_thread::sleep_for(time);
    };
    const auto end = [](QProcess& line, int signal) {
        ::kill(static_cast<pid_t>(line.processId()), signal);
        EXPECT_TRUE(line.waitForFinished(10000));
    };

    measuring(program);
    const std::uint64_t first = kernelBytes("veth0");
    flow(3s);
    end(program, SIGTERM);
    flow(2s); // stopped
    measuring(program);
    flow(2s);
    end(program, SIGKILL); // nothing of this run was written yet
    QProcess second;
    measuring(program);
    measuring(second);
    flow(2s);
    end(second, SIGTERM);
    end(program, SIGTERM);
    const std::uint64_t expected = kernelBytes("veth0") - first;
    const std::uint64_t reported = reportedBytes(environment());
    EXPECT_GT(expected, 900'000u) << "the flows ran";
    EXPECT_NEAR(static_cast<double>(reported), static_cast<double>(expected),
                static_cast<double>(expected) * 0.01);

    // Deleted and created anew while no line runs: its new counters count from zero.
    ASSERT_TRUE(NetworkNamespace::ip({"link", "del", "veth0"}));
    addPair("veth0", 1);
    ASSERT_TRUE(NetworkNamespace::ip({"route", "add", "default", "via", "10.210.1.2"}));
    flow(1s);
    const std::uint64_t anew = kernelBytes("veth0");
    measuring(program);
    end(program, SIGTERM);
    const std::uint64_t after = reportedBytes(environment());
    EXPECT_GE(after, reported + anew) << "the new counters count";
    EXPECT_LE(after, reported + kernelBytes("veth0") + 10'000) << "and nothing absurd";
}

namespace {

int occurrences(const std::string& text, const std::string& part)
{
    int count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

} // namespace

// A usage database that is no database is set aside; one that another process holds locked is
// left alone. Either way the line goes on printing, and says so once.
TEST_F(StatusLineNamespaceTest, ABrokenLockedOrReadOnlyDatabaseNeverStopsTheLineAndIsToldOnce)
{
    addPair("veth0", 1);
    ASSERT_TRUE(NetworkNamespace::ip({"route", "add", "default", "via", "10.210.1.2"}));
    const auto folder = configHome.path() / "data" / "nimbrel";
    std::filesystem::create_directories(folder);
    const auto file = folder / "usage.sqlite3";
    std::ofstream(file) << std::string(4096, 'x');
    bool readOnly = false;
    Json lastMeasured;
    const auto runs = [&] {
        if (readOnly) {
            startStatusLineWithReadOnly(folder, {QStringLiteral("--json")});
        } else {
            startStatusLine({QStringLiteral("--json")});
        }
        for (int line = 0; line < 3; ++line) {
            const Json measured =
                nextLine([](const Json& l) { return l["interface"] == "veth0"; }, 10s);
            EXPECT_EQ(measured["interface"], "veth0") << "line " << line;
            lastMeasured = measured;
        }
        program.terminate();
        EXPECT_TRUE(program.waitForFinished(10000));
        EXPECT_EQ(program.exitCode(), 0);
        return program.readAllStandardError().toStdString();
    };

    const std::string broken = runs();
    EXPECT_EQ(occurrences(broken, "is not usable"), 1) << broken;
    EXPECT_EQ(occurrences(broken, "nimbrel.usage:"), 1) << broken;
    int aside = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        aside += entry.path().filename().string().starts_with("usage.sqlite3.invalid-");
    }
    EXPECT_EQ(aside, 1);

    {
        const nimbrel::testing::DatabaseLock lock(file);
        ASSERT_TRUE(lock.held());
        const std::string locked = runs();
        // Read through the lock (a write-ahead log lets readers in), but not written.
        EXPECT_EQ(occurrences(locked, "nimbrel.usage: Cannot save the usage"), 1) << locked;
        EXPECT_EQ(occurrences(locked, "nimbrel.usage:"), 1) << locked;
        EXPECT_EQ(occurrences(locked, "is not usable"), 0) << "a locked file is not set aside";
    }

    // On a read-only file system: measured all the same, said once, nothing set aside.
    readOnly = true;
    // What was stored is still read: the tooltip tells the totals.
    const std::string unwritable = runs();
    EXPECT_EQ(occurrences(unwritable, "nimbrel.usage: Cannot record the usage"), 1) << unwritable;
    EXPECT_EQ(occurrences(unwritable, "nimbrel.usage:"), 1) << unwritable;
    EXPECT_NE(lastMeasured["tooltip"].get<std::string>().find("This month: "), std::string::npos)
        << lastMeasured.dump();
}
