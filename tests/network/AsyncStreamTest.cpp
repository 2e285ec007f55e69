// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "network/AsyncStream.h"

#include "support/AsyncTesting.h"

#include <thread>

#include <gtest/gtest.h>

using namespace nimbrel;
using nimbrel::testing::nextWithin;
using nimbrel::testing::settle;

namespace {
// What a read returns once the stream has ended: a result, holding no value.
const std::optional<std::optional<int>> endOfStream = std::make_optional(std::optional<int>());
} // namespace

TEST(AsyncStream, DeliversInOrderThenEnds)
{
    auto [stream, sink] = AsyncStream<int>::make();
    int terminations = 0;
    sink.setOnTermination([&] { ++terminations; });
    sink.yield(1);
    sink.yield(2);
    sink.finish();
    sink.yield(3); // after the end: ignored
    EXPECT_EQ(nextWithin(stream), std::optional<std::optional<int>>(1));
    EXPECT_EQ(nextWithin(stream), std::optional<std::optional<int>>(2));
    EXPECT_EQ(terminations, 0) << "ended before the reader saw the buffered values";
    EXPECT_EQ(nextWithin(stream), endOfStream);
    EXPECT_EQ(terminations, 1);
}

TEST(AsyncStream, AWaitingReaderWakesForAValueOrTheEnd)
{
    auto [stream, sink] = AsyncStream<int>::make();
    EXPECT_EQ(nextWithin(stream, std::chrono::milliseconds(50)), std::nullopt);
    // The read above is still waiting; the next value goes to it.
    sink.yield(7);
    settle();
    sink.finish();
    EXPECT_EQ(nextWithin(stream), endOfStream);
}

TEST(AsyncStream, DroppingTheStreamTellsTheProducer)
{
    int terminations = 0;
    std::optional<AsyncStreamSink<int>> kept;
    {
        auto [stream, sink] = AsyncStream<int>::make();
        sink.setOnTermination([&] { ++terminations; });
        kept.emplace(sink);
        sink.yield(1);
    }
    EXPECT_EQ(terminations, 1);
    kept->yield(2); // nobody reads any more: ignored, not buffered forever
    kept->finish();
    EXPECT_EQ(terminations, 1);
}

TEST(AsyncStream, BuffersWithoutLimitAcrossThreads)
{
    auto [stream, sink] = AsyncStream<int>::make();
    std::thread producer([sink = sink] {
        for (int i = 0; i < 10'000; ++i) {
            sink.yield(i);
        }
        sink.finish();
    });
    producer.join();
    EXPECT_EQ(stream.bufferedCount(), 10'000u);
    for (int i = 0; i < 10'000; ++i) {
        ASSERT_EQ(nextWithin(stream), std::optional<std::optional<int>>(i));
    }
    EXPECT_EQ(nextWithin(stream), endOfStream);
}

namespace {
QCoro::Task<> readInto(AsyncStream<int>& stream, std::vector<int>& seen)
{
    while (const auto value = co_await stream.next()) {
        seen.push_back(*value);
    }
}
} // namespace

// A sampling tick: the reader gets the value when the tick's callback ends, not inside the
// producer's call and not a turn of the event loop later; and never before a resumption that
// was posted before it.
TEST(AsyncStream, AReaderOnTheSameThreadResumesWhenTheTickEnds)
{
    auto [stream, sink] = AsyncStream<int>::make();
    std::vector<int> seen;
    auto reading = readInto(stream, seen);
    {
        const ResumptionScope tick;
        sink.yield(1);
        EXPECT_TRUE(seen.empty()) << "resumed inside the producer's call";
    }
    EXPECT_EQ(seen, std::vector<int>{1}) << "still waiting after the tick";

    auto [other, otherSink] = AsyncStream<int>::make();
    auto readingOther = readInto(other, seen);
    sink.yield(2); // outside a tick: posted
    {
        const ResumptionScope tick;
        otherSink.yield(3);
    }
    EXPECT_EQ(seen, std::vector<int>{1}) << "overtook a resumption posted before it";
    settle();
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));

    sink.finish();
    otherSink.finish();
    settle();
}
