// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "menubar/StatusLine.h"

#include "support/AsyncTesting.h"
#include "support/ScriptedPanelState.h"

#include <cstdio>

#include <gtest/gtest.h>

using namespace nimbrel;
using nimbrel::testing::runEventLoopUntil;
using nimbrel::testing::ScriptedPanelState;
using nimbrel::testing::settle;
using namespace std::chrono_literals;

namespace {

// Runs a StatusLine against scripted panel states and reads back what it printed. The tests
// publish states on the coordinator, the StatusLine writes to a temporary file, and linesOf()
// returns the whole file as lines. Writer and reader share one stream, and so one position in it,
// which is why linesOf() goes back to the beginning and then reads to the end.
std::vector<std::string> linesOf(std::FILE* file)
{
    // C requires a flush or a seek between writing to a stream and reading from it.
    std::fflush(file);
    std::rewind(file);
    std::vector<std::string> lines;
    char buffer[4096];
    // Reading to the end of the file also leaves the position there, so the next line printed is
    // appended and overwrites nothing. A line longer than 4095 bytes would come back as several
    // entries.
    while (std::fgets(buffer, sizeof buffer, file)) {
        std::string line(buffer);
        if (line.ends_with('\n')) {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

// Each test declares its StatusLine after the Fixture, so it is destroyed first, while the
// coordinator and the open file still exist. Closing a tmpfile() also deletes it.
struct Fixture {
    ScriptedPanelState coordinator;
    std::FILE* output = std::tmpfile();
    ~Fixture() { std::fclose(output); }

    // Two measurements with the same speeds.
    void measureTwiceAlike()
    {
        // The last argument alone differs, so these are two measurements, not one published twice.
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
    // With a wait of 0 ms the zero speeds are printed before any measurement comes.
    line.start(0ms);
    settle();
    f.measureTwiceAlike(); // the second measurement, the same speeds: no new line
    // There is no settle() after the publishing, so the line must be written while publish() runs.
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
    // The lines are counted from the end: the disconnection is last, the second measurement before
    // it, then the first. Of four lines these are 3, 2 and 1.
    ASSERT_GE(lines.size(), 3u);
    const Json measured = Json::parse(lines.at(lines.size() - 2));
    EXPECT_EQ(measured["text"], "↓ 1.5 KB/s    ↑ 2.45 MB/s");
    // JSON escapes the line break in the tooltip, so the entry still takes one line of output.
    EXPECT_EQ(measured["tooltip"], "↓ 1.5 KB/s    ↑ 2.45 MB/s\nMeasuring en0");
    EXPECT_EQ(measured["class"], "connected");
    EXPECT_EQ(measured["downloadBytesPerSecond"], 1500.0);
    EXPECT_EQ(measured["uploadBytesPerSecond"], 2'450'000.0);
    EXPECT_EQ(measured["interface"], "en0");
    // Two measurements with the same speeds still give two lines.
    EXPECT_EQ(lines.at(lines.size() - 3), lines.at(lines.size() - 2));

    const Json disconnected = Json::parse(lines.back());
    EXPECT_EQ(disconnected["class"], "disconnected");
    EXPECT_EQ(disconnected["text"], "↓ 0 KB/s    ↑ 0 KB/s");
    EXPECT_EQ(disconnected["interface"], nullptr);
    EXPECT_EQ(disconnected["downloadBytesPerSecond"], 0.0);
}

TEST(StatusLine, TheFirstLineWaitsForAConnectionOrTheMonitorsSilence)
{
    for (const bool answersConnected : {true, false}) {
        SCOPED_TRACE(answersConnected);
        Fixture f;
        StatusLine line(f.coordinator, StatusLine::Format::json, f.output);
        // The wait must outlast the two settle() calls below, or the file would no longer be empty
        // when it is checked.
        line.start(300ms);
        settle();
        // The state assumed before the path monitor's first answer is not printed.
        f.coordinator.publish(PanelState{});
        settle();
        EXPECT_TRUE(linesOf(f.output).empty());
        if (answersConnected) {
            // A connection ends the wait early and gives exactly one line.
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
    // Without its measurement the state differs from the one printed last, so it is not held back
    // as a mere repeat.
    stopping.latestMeasurement.reset();
    f.coordinator.publish(stopping);
    settle();
    EXPECT_EQ(linesOf(f.output), printed);
}
