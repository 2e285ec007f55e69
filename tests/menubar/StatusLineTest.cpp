#include "menubar/StatusLine.h"

#include "app/ScriptedNetworkMonitor.h"
#include "preferences/InMemoryPreferencesStore.h"
#include "support/AsyncTesting.h"

#include <cstdio>

#include <gtest/gtest.h>

using namespace nimbrel;
using nimbrel::testing::runTask;
using nimbrel::testing::ScriptedNetworkMonitor;
using nimbrel::testing::settle;

namespace {

std::vector<std::string> linesOf(std::FILE* file)
{
    std::fflush(file);
    std::rewind(file);
    std::vector<std::string> lines;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, file)) {
        std::string line(buffer);
        if (line.ends_with('\n')) {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

NetworkSnapshot snapshot(std::uint64_t received, std::uint64_t sent, std::uint64_t seconds)
{
    return NetworkSnapshot(received, sent, WallClock::time_point{}, seconds * 1'000'000'000ULL,
                           NetworkInterface("en0", 1, NetworkInterface::InterfaceType::wifi));
}

struct Fixture {
    std::shared_ptr<ScriptedNetworkMonitor> monitor = std::make_shared<ScriptedNetworkMonitor>();
    ApplicationCoordinator coordinator{ApplicationCoordinator::Dependencies{
        std::make_shared<InMemoryPreferencesStore>(), monitor,
        std::make_shared<NetworkSpeedCalculator>(std::nullopt, 10.0),
        std::make_shared<DominantDirectionEngine>(), AppPreferences::defaults()}};
    std::FILE* output = std::tmpfile();
    ~Fixture() { std::fclose(output); }

    // A satisfied path, then a baseline and two measurements with the same speeds.
    void measureTwiceAlike()
    {
        monitor->pathState = NetworkPathState::satisfiedWiFi();
        runTask(coordinator.start());
        settle();
        for (const std::uint64_t seconds : {0, 1, 2}) {
            monitor->sendSnapshot(snapshot(1500 * seconds, 2'450'000 * seconds, seconds + 1));
            settle();
        }
    }
};

} // namespace

TEST(StatusLine, PrintsThePlainTitleWhenItChanges)
{
    Fixture f;
    StatusLine line(f.coordinator, StatusLine::Format::plain, f.output);
    line.start();
    f.measureTwiceAlike(); // the second measurement, the same speeds: no new line
    EXPECT_EQ(linesOf(f.output),
              (std::vector<std::string>{"↓ 0 KB/s    ↑ 0 KB/s", "↓ 1.5 KB/s    ↑ 2.45 MB/s"}));
}

TEST(StatusLine, JsonForEveryMeasurementAndPathChange)
{
    Fixture f;
    StatusLine line(f.coordinator, StatusLine::Format::json, f.output);
    line.start();
    f.measureTwiceAlike();
    f.monitor->sendPath(NetworkPathState::unsatisfied());
    settle();

    const auto lines = linesOf(f.output);
    ASSERT_GE(lines.size(), 3u);
    const Json measured = Json::parse(lines.at(lines.size() - 2));
    EXPECT_EQ(measured["text"], "↓ 1.5 KB/s    ↑ 2.45 MB/s");
    EXPECT_EQ(measured["tooltip"], "↓ 1.5 KB/s    ↑ 2.45 MB/s\nMeasuring en0");
    EXPECT_EQ(measured["class"], "connected");
    EXPECT_EQ(measured["downloadBytesPerSecond"], 1500.0);
    EXPECT_EQ(measured["uploadBytesPerSecond"], 2'450'000.0);
    EXPECT_EQ(measured["interface"], "en0");
    // Two measurements with the same speeds still give two lines.
    EXPECT_EQ(lines.at(lines.size() - 3), lines.at(lines.size() - 2));

    const Json lost = Json::parse(lines.back());
    EXPECT_EQ(lost["class"], "disconnected");
    EXPECT_EQ(lost["text"], "↓ 0 KB/s    ↑ 0 KB/s");
    EXPECT_EQ(lost["interface"], nullptr);
    EXPECT_EQ(lost["downloadBytesPerSecond"], 0.0);
}
