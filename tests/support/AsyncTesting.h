// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "network/AsyncStream.h"

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>

namespace nimbrel::testing {

// Runs the event loop until `done` holds or the time is up; returns whether it held.
inline bool runEventLoopUntil(const std::function<bool()>& done,
                              std::chrono::milliseconds timeout = std::chrono::seconds(5))
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() >= timeout.count()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

// Runs the event loop for `time`: the pause a user would leave, with the program answering.
inline void runEventLoopFor(std::chrono::milliseconds time)
{
    runEventLoopUntil([] { return false; }, time);
}

// Lets pending queued work run (posted calls, finished coroutines) without waiting for more.
inline void settle(int turns = 5)
{
    for (int i = 0; i < turns; ++i) {
        QCoreApplication::processEvents();
    }
}

// Runs the event loop until `task` has finished, and gives back its result or throws its error.
// (QCoro::waitFor never returns from a task that throws.)
template <typename T>
T runTask(QCoro::Task<T> task, std::chrono::milliseconds timeout = std::chrono::seconds(30))
{
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    std::exception_ptr error;
    bool done = false;
    auto runner = [&]() -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await task;
                result = true;
            } else {
                result = co_await task;
            }
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
    };
    auto running = runner();
    if (!runEventLoopUntil([&] { return done; }, timeout)) {
        throw std::runtime_error("the task did not finish in time");
    }
    if (error) {
        std::rethrow_exception(error);
    }
    if constexpr (!std::is_void_v<T>) {
        return std::move(*result);
    }
}

template <typename T>
QCoro::Task<> readInto(AsyncStream<T>* stream, std::shared_ptr<std::optional<std::optional<T>>> out)
{
    *out = co_await stream->next();
}

// The stream's next element; absent when none came in time. The inner optional is empty when
// the stream ended. A read that times out stays waiting and takes the next element itself, so
// to check that nothing came, look at bufferedCount() instead.
template <typename T>
std::optional<std::optional<T>>
nextWithin(AsyncStream<T>& stream, std::chrono::milliseconds timeout = std::chrono::seconds(5))
{
    auto out = std::make_shared<std::optional<std::optional<T>>>();
    readInto(&stream, out);
    runEventLoopUntil([&] { return out->has_value(); }, timeout);
    return *out;
}

} // namespace nimbrel::testing
