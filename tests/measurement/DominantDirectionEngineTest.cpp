// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "measurement/DominantDirectionEngine.h"

#include <atomic>
#include <limits>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

using namespace nimbrel;
using D = NetworkDirection;

namespace {

// Only the two rates matter to these tests; the remaining arguments are the same for every sample.
SpeedMeasurement measurement(double download, double upload)
{
    return SpeedMeasurement(NetworkSpeed(download), NetworkSpeed(upload), 1.0, 1, std::nullopt);
}

struct Step {
    double download;
    double upload;
    // In order: the direction now reported, whether this sample switched it, the pending
    // candidate, and how many wins in a row the candidate has.
    DirectionDecision expected;
};

// Feeds all steps to one engine, so each expectation depends on the steps before it. A mismatch is
// reported with its step number and the run goes on.
void runSteps(DominantDirectionEngine& engine, const std::vector<Step>& steps, const char* name)
{
    int index = 0;
    for (const Step& step : steps) {
        const DirectionDecision decision = engine.evaluate(measurement(step.download, step.upload));
        EXPECT_EQ(decision, step.expected) << name << ", step " << index;
        ++index;
    }
}

} // namespace

// The challenger must win two samples in a row by both an absolute and a relative margin. A sample
// that misses either one clears the candidate.
TEST(DominantDirectionEngine, HysteresisWithTheDefaultConfiguration)
{
    struct Scenario {
        const char* name;
        std::vector<Step> steps;
    };
    // Against 100000, a rate of 111000 leads by 11000 or 11% and counts, 110000 leads by exactly
    // 10000 or 10% and still counts, and 109999 does not. With no opposing traffic 9000 is too
    // little and 10000 is enough. Going back from upload, 54000 against 50000 is only 8% ahead,
    // while 61000 is 22% ahead and needs two samples again. No traffic at all returns to download
    // at once, without confirmation.
    const std::vector<Scenario> scenarios{
        {"two wins switch",
         {{100000, 111000, {D::download, false, D::upload, 1}},
          {100000, 111000, {D::upload, true, std::nullopt, 0}}}},
        {"both thresholds met exactly count as met",
         {{100000, 110000, {D::download, false, D::upload, 1}}}},
        {"just under the relative margin drops the candidate",
         {{100000, 111000, {D::download, false, D::upload, 1}},
          {100000, 109999, {D::download, false, std::nullopt, 0}}}},
        {"absolute threshold",
         {{0, 9000, {D::download, false, std::nullopt, 0}},
          {0, 10000, {D::download, false, D::upload, 1}}}},
        {"a broken streak starts again at one",
         {{100000, 111000, {D::download, false, D::upload, 1}},
          {100000, 100000, {D::download, false, std::nullopt, 0}},
          {100000, 111000, {D::download, false, D::upload, 1}}}},
        {"no traffic on download stays without a switch",
         {{0, 0, {D::download, false, std::nullopt, 0}}}},
        {"no traffic on upload falls back to download",
         {{0, 50000, {D::download, false, D::upload, 1}},
          {0, 50000, {D::upload, true, std::nullopt, 0}},
          {0, 0, {D::download, true, std::nullopt, 0}}}},
        {"switching back needs the same margins",
         {{0, 50000, {D::download, false, D::upload, 1}},
          {0, 50000, {D::upload, true, std::nullopt, 0}},
          {54000, 50000, {D::upload, false, std::nullopt, 0}},
          {61000, 50000, {D::upload, false, D::download, 1}},
          {61000, 50000, {D::download, true, std::nullopt, 0}}}},
    };
    for (const Scenario& scenario : scenarios) {
        // A fresh engine for each scenario, starting on download with no candidate.
        DominantDirectionEngine engine;
        runSteps(engine, scenario.steps, scenario.name);
    }
}

// The accessors must show the same state as the returned decisions: one win leaves upload pending
// while download is still reported, and reset drops the candidate and its count.
TEST(DominantDirectionEngine, StateFollowsTheDecisions)
{
    DominantDirectionEngine engine;
    engine.evaluate(measurement(0, 50000));
    EXPECT_EQ(engine.currentDirection(), D::download);
    EXPECT_EQ(engine.pendingCandidate(), D::upload);
    EXPECT_EQ(engine.consecutiveCandidateCount(), 1);
    engine.reset();
    EXPECT_EQ(engine.pendingCandidate(), std::nullopt);
    EXPECT_EQ(engine.consecutiveCandidateCount(), 0);
}

TEST(DominantDirectionEngine, ConfigurationVariants)
{
    DirectionSwitchingConfiguration immediate;
    // With one required sample the first clear win switches immediately, so no candidate is ever
    // pending.
    immediate.requiredConsecutiveSamples = 1;
    DominantDirectionEngine once(immediate);
    EXPECT_EQ(once.evaluate(measurement(0, 20000)),
              (DirectionDecision{D::upload, true, std::nullopt, 0}));

    DirectionSwitchingConfiguration zero = immediate;
    // Zero behaves like one: the first win switches.
    zero.requiredConsecutiveSamples = 0;
    DominantDirectionEngine never(zero);
    EXPECT_TRUE(never.evaluate(measurement(0, 20000)).didSwitch);

    DominantDirectionEngine engine;
    DirectionSwitchingConfiguration uploadFirst;
    uploadFirst.defaultDirection = D::upload;
    // Leaves upload pending with one win, so the update below has something to clear.
    engine.evaluate(measurement(0, 50000));
    engine.updateConfiguration(uploadFirst);
    EXPECT_EQ(engine.configuration(), uploadFirst);
    // The new configuration moves the engine to its default direction straight away and discards
    // the pending candidate.
    EXPECT_EQ(engine.currentDirection(), D::upload);
    EXPECT_EQ(engine.pendingCandidate(), std::nullopt);
    // The engine is already on its default direction, so a sample without traffic reports no
    // switch.
    EXPECT_EQ(engine.evaluate(measurement(0, 0)),
              (DirectionDecision{D::upload, false, std::nullopt, 0}));
}

TEST(DominantDirectionEngine, NonFiniteSpeedsActLikeNoTraffic)
{
    // The largest finite rate is traffic like any other; an infinite one arrives as 0 (speeds are
    // sanitised on construction) and so falls back to the default direction.
    DirectionSwitchingConfiguration immediate;
    // A single sample decides, so each call below shows its effect directly.
    immediate.requiredConsecutiveSamples = 1;
    DominantDirectionEngine engine(immediate);
    EXPECT_TRUE(engine.evaluate(measurement(0, std::numeric_limits<double>::max())).didSwitch);
    EXPECT_EQ(engine.evaluate(measurement(0, std::numeric_limits<double>::infinity())),
              (DirectionDecision{D::download, true, std::nullopt, 0}));
}

// Decisions from several threads must each come from one consistent state: a candidate is present
// exactly when its count is positive, and it is always the opposite of the reported direction.
TEST(DominantDirectionEngine, CallsFromManyThreadsRunOneAtATime)
{
    DominantDirectionEngine engine;
    // Atomic because all four threads may add to it; the result is checked once, on the main
    // thread.
    std::atomic<int> inconsistent{0};
    std::vector<std::jthread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 20'000; ++i) {
                // Two of every three samples favour upload, and adding `t` shifts the pattern per
                // thread, so the threads push the shared engine in different directions.
                const bool uploadHeavy = (i + t) % 3 != 0;
                const DirectionDecision d = engine.evaluate(uploadHeavy ? measurement(1000, 90000)
                                                                        : measurement(90000, 1000));
                // Uses only the returned decision. Asking the engine's accessors here could show a
                // state that another thread has changed since.
                const bool consistent =
                    d.candidateDirection.has_value() == (d.confirmationCount > 0) &&
                    (!d.candidateDirection || *d.candidateDirection == opposite(d.direction));
                if (!consistent) {
                    ++inconsistent;
                }
                // Mixes resets in with the evaluations, from the very first pass on, so that they
                // compete for the same state.
                if (i % 997 == 0) {
                    engine.reset();
                }
            }
        });
    }
    // Destroying a std::jthread joins it, so after this line all threads have finished and the
    // count is final.
    threads.clear();
    EXPECT_EQ(inconsistent.load(), 0);
}
