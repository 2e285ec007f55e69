// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
// What recording the usage adds to each reading: the recorder's step and its summary for the
// tooltip, and the write it makes once a minute, beside the reading's own calculation.
#include "measurement/NetworkSpeedCalculator.h"
#include "usage/UsageRecorder.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include <QCoreApplication>
#include <benchmark/benchmark.h>

using namespace nimbrel;

namespace {

NetworkSnapshot reading(std::uint64_t second)
{
    return NetworkSnapshot(second * 125'000, second * 2'000,
                           WallClock::time_point(std::chrono::seconds(1'801'569'600 + second)),
                           (1'000 + second) * 1'000'000'000ULL,
                           NetworkInterface("eth0", 2, NetworkInterface::InterfaceType::ethernet));
}

std::filesystem::path scratchDatabase()
{
    char folder[] = "/tmp/nimbrel-bench-XXXXXX";
    return std::filesystem::path(::mkdtemp(folder)) / "usage.sqlite3";
}

// Baseline: the speed calculation every reading already makes.
void BM_SpeedCalculation(benchmark::State& state)
{
    NetworkSpeedCalculator calculator(std::nullopt, 10.0);
    std::uint64_t second = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(calculator.calculateSpeed(reading(++second)));
    }
}
BENCHMARK(BM_SpeedCalculation);

// A reading handed to the recorder and the tooltip's summary, with the write once a minute of
// readings (one in 60 iterations) included.
void BM_RecordAndSummarise(benchmark::State& state)
{
    const auto file = scratchDatabase();
    {
        UsageRecorder recorder(file, {"boot", nullptr, nullptr});
        std::uint64_t second = 0;
        for (auto _ : state) {
            recorder.take(reading(++second));
            benchmark::DoNotOptimize(recorder.summary());
        }
    }
    std::filesystem::remove_all(file.parent_path());
}
BENCHMARK(BM_RecordAndSummarise);

} // namespace

int main(int argc, char** argv)
{
    // Qt SQL loads its driver through the application's plugin paths.
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
