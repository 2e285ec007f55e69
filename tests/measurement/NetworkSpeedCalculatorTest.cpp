// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "measurement/NetworkSpeedCalculator.h"

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

using namespace nimbrel;
using Result = SpeedCalculationResult;
using Reset = BaselineResetReason;
using Rejection = SampleRejectionReason;

namespace {

// Timestamps are whole nanoseconds, so multiples of this constant are exact and the expected rates
// can be compared with ==.
constexpr std::uint64_t second = 1'000'000'000;

// The default index gives every snapshot built without an interface argument the same identity, so
// no test resets the baseline by accident.
NetworkInterface eth(std::optional<std::uint32_t> index = 2)
{
    return NetworkInterface("eth0", index, NetworkInterface::InterfaceType::ethernet);
}

// The wall clock is fixed at its epoch, so snapshots compare reproducibly and the elapsed time in
// these tests can come only from the monotonic nanoseconds.
NetworkSnapshot snapshot(std::uint64_t received, std::uint64_t sent, std::uint64_t nanoseconds,
                         std::optional<NetworkInterface> interface = eth())
{
    return NetworkSnapshot(received, sent, WallClock::time_point{}, nanoseconds,
                           std::move(interface));
}

NetworkSpeedCalculator defaultCalculator()
{
    return NetworkSpeedCalculator(std::nullopt,
                                  NetworkSpeedCalculator::defaultMaximumIntervalSeconds);
}

} // namespace

TEST(NetworkSpeedCalculator, EstablishesABaselineThenMeasures)
{
    // With no initial baseline, the first snapshot can only be stored; a rate needs two.
    auto calculator = defaultCalculator();
    EXPECT_EQ(calculator.calculateSpeed(snapshot(5000, 7000, 10 * second)),
              Result::baselineEstablished());

    // The trailing underscore matters: a local named second would hide the constant, even inside
    // its own initialiser.
    const auto second_ = snapshot(6000, 7500, 11 * second, eth());
    const Result result = calculator.calculateSpeed(second_);
    ASSERT_TRUE(result.isCalculated());
    // From 5000 to 6000 and from 7000 to 7500 bytes over 1 s gives 1000 and 500 B/s. The
    // measurement takes its time and interface from the newer snapshot.
    EXPECT_EQ(*result.measurement(),
              SpeedMeasurement(NetworkSpeed(1000), NetworkSpeed(500), 1.0, 11 * second, eth()));
    EXPECT_EQ(calculator.baselineSnapshot(), second_);

    // Idle counters over 2 s measure as zero in both directions.
    const Result idle = calculator.calculateSpeed(snapshot(6000, 7500, 13 * second));
    ASSERT_TRUE(idle.isCalculated());
    EXPECT_TRUE(idle.measurement()->isZero());
    // 13 s - 11 s = 2 s shows that the measured snapshot became the baseline; counting from the
    // first one would give 3 s.
    EXPECT_EQ(idle.measurement()->elapsedSeconds(), 2.0);
}

// Each row: baseline, then the snapshot, the expected result, and whether the baseline moved on.
TEST(NetworkSpeedCalculator, RulesInOrder)
{
    struct Case {
        const char* name;
        NetworkSnapshot current;
        Result expected;
        bool baselineReplaced;
    };
    // Together with the 10 s maximum used below, intervals up to the 110 s mark are allowed, and
    // either counter must be at least 1000.
    const NetworkSnapshot baseline = snapshot(1000, 1000, 100 * second, eth(4));
    const NetworkInterface otherName("wlan0", 4);
    // The order is identity, time, interval length, counters, and rows that break two rules at
    // once pin it. Rejections keep the old baseline, while resets move to the new snapshot. At
    // 110.5 s the interval is 10.5 s, over the maximum. At 99 s an unsigned subtraction from 100 s
    // would wrap to a huge interval, so the direction of time has to be settled first.
    const std::vector<Case> cases{
        {"same instant", snapshot(2000, 2000, 100 * second, eth(4)),
         Result::sampleRejected(Rejection::zeroElapsedNanoseconds), false},
        {"earlier instant", snapshot(2000, 2000, 99 * second, eth(4)),
         Result::sampleRejected(Rejection::reversedTimestamp), false},
        {"index changed", snapshot(2000, 2000, 101 * second, eth(5)),
         Result::baselineReset(Reset::interfaceChanged), true},
        {"name changed", snapshot(2000, 2000, 101 * second, otherName),
         Result::baselineReset(Reset::interfaceChanged), true},
        {"interface gone", snapshot(2000, 2000, 101 * second, std::nullopt),
         Result::baselineReset(Reset::interfaceChanged), true},
        {"identity is tested before time", snapshot(2000, 2000, 99 * second, eth(5)),
         Result::baselineReset(Reset::interfaceChanged), true},
        {"interval too long", snapshot(2000, 2000, 110 * second + 500'000'000, eth(4)),
         Result::baselineReset(Reset::intervalTooLong), true},
        {"interval is tested before counters", snapshot(0, 2000, 111 * second, eth(4)),
         Result::baselineReset(Reset::intervalTooLong), true},
        {"received counter decreased", snapshot(999, 5000, 101 * second, eth(4)),
         Result::baselineReset(Reset::counterDecreased), true},
        {"sent counter decreased", snapshot(5000, 999, 101 * second, eth(4)),
         Result::baselineReset(Reset::counterDecreased), true},
    };
    for (const Case& c : cases) {
        // Each row gets its own calculator, because a reset in one row would otherwise change the
        // baseline for the next.
        NetworkSpeedCalculator calculator(baseline, 10.0);
        EXPECT_EQ(calculator.calculateSpeed(c.current), c.expected) << c.name;
        EXPECT_EQ(calculator.baselineSnapshot(), c.baselineReplaced ? c.current : baseline)
            << c.name;
    }
}

TEST(NetworkSpeedCalculator, InterfaceIdentityIgnoresWhatIsUnknownOrIrrelevant)
{
    const NetworkSnapshot baseline = snapshot(0, 0, second, eth(4));
    // An index unknown on one side does not count as a change, and neither does a different type
    // or usability. The name matches throughout.
    for (const NetworkInterface& same :
         {eth(std::nullopt), NetworkInterface("eth0", 4, NetworkInterface::InterfaceType::wifi),
          NetworkInterface("eth0", 4, NetworkInterface::InterfaceType::ethernet, false)}) {
        NetworkSpeedCalculator calculator(baseline, 10.0);
        EXPECT_TRUE(calculator.calculateSpeed(snapshot(10, 10, 2 * second, same)).isCalculated());
    }
    // No interface on either side counts as the same identity; the table above shows that losing
    // one resets.
    NetworkSpeedCalculator bothAbsent(snapshot(0, 0, second, std::nullopt), 10.0);
    EXPECT_TRUE(bothAbsent.calculateSpeed(snapshot(1, 1, 2 * second, std::nullopt)).isCalculated());
}

TEST(NetworkSpeedCalculator, RejectedSamplesKeepMeasuringFromTheOldBaseline)
{
    NetworkSpeedCalculator calculator(snapshot(0, 0, 10 * second), 10.0);
    EXPECT_EQ(calculator.calculateSpeed(snapshot(500, 0, 10 * second)),
              Result::sampleRejected(Rejection::zeroElapsedNanoseconds));
    EXPECT_EQ(calculator.calculateSpeed(snapshot(500, 0, 9 * second)),
              Result::sampleRejected(Rejection::reversedTimestamp));
    // 2000 bytes over 12 s - 10 s is 1000 B/s. Had the sample at 9 s become the baseline, 1500
    // bytes over 3 s would give 500.
    const Result next = calculator.calculateSpeed(snapshot(2000, 0, 12 * second));
    ASSERT_TRUE(next.isCalculated());
    EXPECT_EQ(next.measurement()->downloadBytesPerSecond(), 1000.0);
}

TEST(NetworkSpeedCalculator, MeasuresOnFromTheSnapshotThatReportedALowerCounter)
{
    NetworkSpeedCalculator calculator(snapshot(10'000, 10'000, second), 10.0);
    // Only the received counter fell, but the whole sample is discarded for measuring, including
    // the valid rise in sent bytes.
    EXPECT_EQ(calculator.calculateSpeed(snapshot(100, 20'000, 2 * second)),
              Result::baselineReset(Reset::counterDecreased));
    // The new baseline is 100 and 20,000 at 2 s, so one second later the differences are 500 and
    // 1000.
    const Result next = calculator.calculateSpeed(snapshot(600, 21'000, 3 * second));
    ASSERT_TRUE(next.isCalculated());
    EXPECT_EQ(next.measurement()->downloadBytesPerSecond(), 500.0);
    EXPECT_EQ(next.measurement()->uploadBytesPerSecond(), 1000.0);
}

TEST(NetworkSpeedCalculator, MaximumInterval)
{
    const NetworkSnapshot baseline = snapshot(0, 0, second);
    // The limit is inclusive: 11 s - 1 s is exactly 10 s and still measures.
    NetworkSpeedCalculator exact(baseline, 10.0);
    EXPECT_TRUE(exact.calculateSpeed(snapshot(0, 0, 11 * second)).isCalculated());

    // An empty maximum switches the limit off entirely, so even a year between samples gives a
    // measurement.
    NetworkSpeedCalculator unlimited(baseline, std::nullopt);
    const Result afterAYear = unlimited.calculateSpeed(snapshot(0, 0, 365 * 86'400 * second));
    EXPECT_TRUE(afterAYear.isCalculated());

    // A maximum below any real interval still measures nothing but resets.
    NetworkSpeedCalculator negative(baseline, -1.0);
    EXPECT_EQ(negative.calculateSpeed(snapshot(0, 0, second + 1)),
              Result::baselineReset(Reset::intervalTooLong));
}

TEST(NetworkSpeedCalculator, ResetAndInitialBaseline)
{
    // A baseline passed to the constructor lets the very first call measure.
    NetworkSpeedCalculator calculator(snapshot(0, 0, second), 10.0);
    EXPECT_TRUE(calculator.calculateSpeed(snapshot(100, 100, 2 * second)).isCalculated());
    // reset() drops the baseline but keeps the maximum interval, so the next snapshot only
    // establishes a new baseline.
    calculator.reset();
    EXPECT_EQ(calculator.baselineSnapshot(), std::nullopt);
    EXPECT_EQ(calculator.calculateSpeed(snapshot(200, 200, 3 * second)),
              Result::baselineEstablished());
    EXPECT_EQ(calculator.maximumMeasurementIntervalSeconds(), 10.0);
}

TEST(NetworkSpeedCalculator, FullCounterRangeStaysExactEnough)
{
    // 64-bit counters near their top: the difference is taken in integers before converting.
    const std::uint64_t high = std::numeric_limits<std::uint64_t>::max() - 10'000;
    NetworkSpeedCalculator calculator(snapshot(high, high, second), 10.0);
    const Result result = calculator.calculateSpeed(snapshot(high + 5000, high + 1, 2 * second));
    ASSERT_TRUE(result.isCalculated());
    EXPECT_EQ(result.measurement()->downloadBytesPerSecond(), 5000.0);
    EXPECT_EQ(result.measurement()->uploadBytesPerSecond(), 1.0);
}

// Snapshots on one straight line (1000 bytes per second) measure 1000 B/s from any baseline on
// that line. A calculation that read a baseline half-replaced by another thread would not.
TEST(NetworkSpeedCalculator, CallsFromManyThreadsRunOneAtATime)
{
    // Without a maximum interval, intervalTooLong cannot occur, however far apart the ticks of two
    // successive calls are.
    NetworkSpeedCalculator calculator(std::nullopt, std::nullopt);
    std::atomic<std::uint64_t> tick{1};
    std::atomic<int> wrong{0};
    std::atomic<int> calculated{0};
    std::vector<std::jthread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 20'000; ++i) {
                // Each call gets a tick of its own, so zero elapsed time cannot occur. A thread
                // may be overtaken between taking its tick and calling, which makes
                // reversedTimestamp a legitimate result.
                const std::uint64_t k = tick.fetch_add(1);
                const Result result =
                    calculator.calculateSpeed(snapshot(k * 1000, k * 3000, k * second));
                if (result.isCalculated()) {
                    ++calculated;
                    // Between ticks 3 and 7, for example, 4000 bytes over 4 s is exactly 1000 B/s,
                    // so no tolerance is needed.
                    if (result.measurement()->downloadBytesPerSecond() != 1000.0 ||
                        result.measurement()->uploadBytesPerSecond() != 3000.0) {
                        ++wrong;
                    }
                } else if (result != Result::baselineEstablished() &&
                           result != Result::sampleRejected(Rejection::reversedTimestamp)) {
                    // Any other outcome is wrong. That includes counterDecreased, because a late
                    // tick has an earlier time as well as lower counters, and time is tested
                    // first.
                    ++wrong;
                }
                // Resets, starting with i = 0, also put the change to an empty baseline under
                // contention.
                if (i % 1000 == 0) {
                    calculator.reset();
                }
            }
        });
    }
    // Destroying a std::jthread joins it, so all workers have finished before the totals are read.
    threads.clear();
    EXPECT_EQ(wrong.load(), 0);
    // Without this check the test could pass with no rate ever compared.
    EXPECT_GT(calculated.load(), 0);
}
