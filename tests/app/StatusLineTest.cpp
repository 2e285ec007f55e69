// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/StatusLine.h"

#include "support/AsyncTesting.h"
#include "support/ScriptedPanelState.h"

#include <cstdio>

#include <QString>
#include <gtest/gtest.h>

using namespace nimbrel;
using nimbrel::testing::runEventLoopUntil;
using nimbrel::testing::ScriptedPanelState;
using nimbrel::testing::settle;
using namespace std::chrono_literals;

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

struct Fixture {
    ScriptedPanelState coordinator;
    std::FILE* output = std::tmpfile();
    ~Fixture() { std::fclose(output); }

    // Two measurements with the same speeds.
    void measureTwiceAlike()
    {
        for (const std::uint64_t seconds : {1, 2}) {
            coordinator.publish(ScriptedPanelState::measuring(1500, 2'450'000, seconds));
        }
    }
};

} // namespace

TEST(StatusLine, PrintsThePlainTitleWhenItChanges)
{
    Fixture f;
    StatusLine line(f.coordinator, StatusLine::Format::plain, f.output);
    line.start(0ms);
    settle();
    f.measureTwiceAlike(); // the second measurement, the same speeds: no new line
    EXPECT_EQ(linesOf(f.output),
              (std::vector<std::string>{"↓ 0 KB/s    ↑ 0 KB/s", "↓ 1.5 KB/s    ↑ 2.45 MB/s"}));
}

TEST(StatusLine, JsonForEveryMeasurementAndPathChange)
{
    Fixture f;
    StatusLine line(f.coordinator, StatusLine::Format::json, f.output);
    line.start(0ms);
    settle();
    f.measureTwiceAlike();
    PanelState lost;
    lost.pathState = NetworkPathState::unsatisfied();
    f.coordinator.publish(lost);

    const auto lines = linesOf(f.output);
    ASSERT_GE(lines.size(), 3u);
    const Json measured = Json::parse(lines.at(lines.size() - 2));
    EXPECT_EQ(measured["text"], "↓ 1.5 KB/s    ↑ 2.45 MB/s");
    EXPECT_EQ(measured["tooltip"], "↓ 1.5 KB/s    ↑ 2.45 MB/s\nMeasuring en0");
    EXPECT_EQ(measured["class"], "connected");
    EXPECT_EQ(measured["downloadBytesPerSecond"], 1500.0);
    EXPECT_EQ(measured["uploadBytesPerSecond"], 2'450'000.0);
    EXPECT_EQ(measured["interface"], "en0");
    EXPECT_EQ(measured["sparkline"], "      ██") << "two seconds of download, alike";
    // Two measurements with the same speeds still give two lines.
    Json first = Json::parse(lines.at(lines.size() - 3));
    first.erase("sparkline");
    Json second = measured;
    second.erase("sparkline");
    EXPECT_EQ(first, second);

    const Json disconnected = Json::parse(lines.back());
    EXPECT_EQ(disconnected["class"], "disconnected");
    EXPECT_EQ(disconnected["text"], "↓ 0 KB/s    ↑ 0 KB/s");
    EXPECT_EQ(disconnected["interface"], nullptr);
    EXPECT_EQ(disconnected["downloadBytesPerSecond"], 0.0);
    EXPECT_EQ(disconnected["sparkline"], "        ") << "nothing measured: all gaps";
}

// An interface may be given any name that is not UTF-8 (`ip link set … name`): its lines go on,
// the name given with U+FFFD, rather than the first one ending the output.
TEST(StatusLine, AnInterfaceNameThatIsNotUtf8NeverEndsTheLines)
{
    Fixture f;
    StatusLine line(f.coordinator, StatusLine::Format::json, f.output);
    line.start(0ms);
    settle();
    for (const std::uint64_t seconds : {1, 2, 3}) {
        PanelState state = ScriptedPanelState::measuring(1500, 2'450'000, seconds);
        const NetworkInterface odd("e\xffv", 7, NetworkInterface::InterfaceType::ethernet);
        state.latestMeasurement =
            SpeedMeasurement(NetworkSpeed(1500.0 * double(seconds)), NetworkSpeed(0.0), 1.0,
                             seconds * 1'000'000'000ULL, odd);
        state.measuredInterface = "e\xffv";
        f.coordinator.publish(state);
    }
    const auto lines = linesOf(f.output);
    ASSERT_EQ(lines.size(), 4u) << "a line for the start and one for each measurement";
    EXPECT_EQ(Json::parse(lines.back())["interface"], "e\uFFFDv");
}

// The sparkline follows the direction the title shows, counts back from the latest measurement
// with a gap for each second without one, and ends the text with --sparkline.
TEST(StatusLine, TheSparklineFollowsTheShownDirectionAndEndsTheTextWhenAsked)
{
    struct Case {
        const char* name;
        DisplayMode mode;
        NetworkDirection manual;
        const char* expected;
    };
    const Case cases[] = {
        {"both directions: download", DisplayMode::bothDirections, NetworkDirection::upload,
         "▂▄▇█ ▁██"},
        {"manual: the chosen one", DisplayMode::singleDirectionManual, NetworkDirection::upload,
         "████ ▁▂▂"},
        {"automatic: the dominant one", DisplayMode::singleDirectionAutomatic,
         NetworkDirection::download, "████ ▁▂▂"},
    };
    // Seconds 1–4 measured (download rising, upload steady), 5 missing, 6–8 measured.
    const std::pair<std::uint64_t, std::pair<double, double>> readings[] = {
        {1, {100, 9'000}}, {2, {300, 9'000}}, {3, {600, 9'000}}, {4, {800, 9'000}},
        {6, {0, 0}},       {7, {800, 10}},    {8, {800, 10}}};
    for (const Case& c : cases) {
        ScriptedPanelState coordinator;
        AppPreferences preferences;
        preferences.displayMode = c.mode;
        preferences.manualDirection = c.manual;
        for (const auto& [second, speeds] : readings) {
            PanelState state =
                ScriptedPanelState::measuring(speeds.first, speeds.second, second, preferences);
            state.dominantDirection = NetworkDirection::upload;
            coordinator.publish(state);
        }
        EXPECT_EQ(StatusLine::sparkline(coordinator.panelState(), coordinator.speedHistory()),
                  c.expected)
            << c.name;
    }

    ScriptedPanelState coordinator;
    for (const std::uint64_t second : {1, 2}) {
        coordinator.publish(ScriptedPanelState::measuring(1500, 2'450'000, second));
    }
    const Json json = Json::parse(StatusLine::jsonLine(
        coordinator.panelState(), coordinator.speedHistory(), {.sparkline = true}));
    EXPECT_EQ(json["text"], "↓ 1.5 KB/s    ↑ 2.45 MB/s       ██");
    EXPECT_EQ(json["sparkline"], "      ██");
    Fixture f;
    StatusLine plain(f.coordinator, StatusLine::Format::plain, f.output);
    plain.setSparkline(true);
    plain.start(0ms);
    settle();
    f.measureTwiceAlike();
    EXPECT_EQ(linesOf(f.output).back(), "↓ 1.5 KB/s    ↑ 2.45 MB/s       ██")
        << "a new second is a new line, even at the same speeds";
}

TEST(StatusLine, TheFirstLineWaitsForAConnectionOrTheMonitorsSilence)
{
    for (const bool answersConnected : {true, false}) {
        SCOPED_TRACE(answersConnected);
        Fixture f;
        StatusLine line(f.coordinator, StatusLine::Format::json, f.output);
        line.start(300ms);
        settle();
        // The state assumed before the path monitor's first answer is not printed.
        f.coordinator.publish(PanelState{});
        settle();
        EXPECT_TRUE(linesOf(f.output).empty());
        if (answersConnected) {
            f.coordinator.publish(ScriptedPanelState::measuring(1500, 0));
            settle();
            const auto lines = linesOf(f.output);
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(Json::parse(lines.front())["class"], "connected");
        } else {
            // No connection found: after the wait, the line says so.
            ASSERT_TRUE(runEventLoopUntil([&] { return !linesOf(f.output).empty(); }, 2s));
            EXPECT_EQ(Json::parse(linesOf(f.output).front())["class"], "disconnected");
        }
        // Once printed, a disconnection is printed at once.
        f.coordinator.publish(PanelState{});
        settle();
        EXPECT_EQ(Json::parse(linesOf(f.output).back())["class"], "disconnected");
    }
}

TEST(StatusLine, PrintsNothingOnceStopped)
{
    Fixture f;
    StatusLine line(f.coordinator, StatusLine::Format::json, f.output);
    line.start(0ms);
    f.coordinator.publish(ScriptedPanelState::measuring(1500, 0));
    settle();
    const auto printed = linesOf(f.output);
    line.stop();
    // What a stopping measurement publishes: still connected, nothing measured.
    PanelState stopping = ScriptedPanelState::measuring(1500, 0);
    stopping.latestMeasurement.reset();
    f.coordinator.publish(stopping);
    settle();
    EXPECT_EQ(linesOf(f.output), printed);
}

// Each unit with and without --fixed-width, as plain lines and as JSON: the padded text is as
// long as the widest title, the tooltip and the numbers stay as they are.
TEST(StatusLine, UnitsAndFixedWidth)
{
    const std::string space = "\u2007"; // a figure space
    auto spaces = [&](int count) {
        std::string text;
        for (int i = 0; i < count; ++i) {
            text += space;
        }
        return text;
    };
    struct Case {
        DataUnit unit;
        bool fixedWidth;
        std::string text;
    };
    const std::vector<Case> cases{
        {DataUnit::bytes, false, "↓ 1.5 KB/s    ↑ 2.45 MB/s"},
        {DataUnit::bytes, true, "↓ " + spaces(3) + "1.5 KB/s    ↑ " + spaces(2) + "2.45 MB/s"},
        {DataUnit::bits, false, "↓ 12 Kb/s    ↑ 19.6 Mb/s"},
        // The missing point's place is a punctuation space, as wide as the point.
        {DataUnit::bits, true, "↓ \u2008" + spaces(3) + "12 Kb/s    ↑ " + spaces(2) + "19.6 Mb/s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(rawValue(c.unit)) + (c.fixedWidth ? ", fixed width" : ""));
        Fixture f;
        PanelState state = ScriptedPanelState::measuring(1500, 2'450'000);
        state.preferences.speedUnit = c.unit;
        StatusLine line(f.coordinator, StatusLine::Format::plain, f.output);
        line.setFixedWidth(c.fixedWidth);
        line.start(0ms);
        f.coordinator.publish(state);
        settle();
        EXPECT_EQ(linesOf(f.output).back(), c.text);

        const Json json =
            Json::parse(StatusLine::jsonLine(state, SpeedHistory(), {.fixedWidth = c.fixedWidth}));
        EXPECT_EQ(json["text"], c.text);
        EXPECT_EQ(json["unit"], rawValue(c.unit));
        EXPECT_EQ(json["tooltip"].get<std::string>().find(space), std::string::npos);
        EXPECT_EQ(json["downloadBytesPerSecond"], 1500.0);
        if (c.fixedWidth) {
            // As many characters as the widest title of the mode and unit.
            const std::string widest = c.unit == DataUnit::bits ? "↓ 888.88 Mb/s    ↑ 888.88 Mb/s"
                                                                : "↓ 888.88 MB/s    ↑ 888.88 MB/s";
            EXPECT_EQ(QString::fromStdString(c.text).size(), QString::fromStdString(widest).size());
        }
    }
}
