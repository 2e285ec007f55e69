// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
// The once-a-second path through the measurement core: one calculation, one direction decision
// and two formatted speeds. Each is set beside a baseline that does the least work with the same
// result, so the ratio shows what our code adds.
#include "formatting/ByteFormatter.h"
#include "measurement/DominantDirectionEngine.h"
#include "measurement/NetworkSpeedCalculator.h"

#include <clocale>
#include <cstdio>
#include <locale.h>

#include <benchmark/benchmark.h>

using namespace nimbrel;

namespace {

const double rates[] = {0.0, 42.5, 1234.0, 987'654.0, 2'450'000.0, 3.2e9, 7.7e12};

void BM_ByteFormatter(benchmark::State& state)
{
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ByteFormatter::shared().format(rates[i++ % std::size(rates)]));
    }
}
BENCHMARK(BM_ByteFormatter);

// Baseline: printf's "%.2f" under a POSIX locale object switched in per thread.
void BM_PrintfPosixLocale(benchmark::State& state)
{
    locale_t posix = newlocale(LC_ALL_MASK, "C", nullptr);
    std::size_t i = 0;
    char text[64];
    for (auto _ : state) {
        const locale_t previous = uselocale(posix);
        std::snprintf(text, sizeof text, "%.2f", rates[i++ % std::size(rates)] / 1e6);
        uselocale(previous);
        benchmark::DoNotOptimize(std::string(text));
    }
    freelocale(posix);
}
BENCHMARK(BM_PrintfPosixLocale);

void BM_CalculateAndDecide(benchmark::State& state)
{
    NetworkSpeedCalculator calculator(std::nullopt, 10.0);
    DominantDirectionEngine engine;
    const NetworkInterface interface("eth0", 2, NetworkInterface::InterfaceType::ethernet);
    std::uint64_t k = 1;
    for (auto _ : state) {
        const NetworkSnapshot snapshot(k * 1000, k * 300, WallClock::time_point{},
                                       k * 1'000'000'000, interface);
        const SpeedCalculationResult result = calculator.calculateSpeed(snapshot);
        if (const auto measurement = result.measurement()) {
            benchmark::DoNotOptimize(engine.evaluate(*measurement));
        }
        ++k;
    }
}
BENCHMARK(BM_CalculateAndDecide);

} // namespace

BENCHMARK_MAIN();
