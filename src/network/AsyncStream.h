// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <coroutine>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include <QObject>
#include <QThread>

namespace nimbrel {

// An object on the calling thread to post calls to, shared by whoever may still post; it is
// deleted on its own thread, whichever thread lets go of it last.
inline std::shared_ptr<QObject> makeContextObject()
{
    return std::shared_ptr<QObject>(new QObject, [](QObject* object) { object->deleteLater(); });
}

// Lets the readers that values woke on this thread resume when the scope ends, at the end of the
// event-loop callback that made the values (a sampling tick), instead of on a later turn of the
// loop: a turn that costs a wake-up and a pass of the loop every second. They still never resume
// inside the producer's call, and never before a resumption posted earlier (which would reorder
// them): while one waits, values are posted as they were.
class ResumptionScope {
public:
    ResumptionScope() : m_outer(std::exchange(current(), this)) {}
    ~ResumptionScope()
    {
        current() = m_outer;
        for (auto& [handle, context] : m_deferred) {
            handle.resume();
        }
    }
    ResumptionScope(const ResumptionScope&) = delete;
    ResumptionScope& operator=(const ResumptionScope&) = delete;

    // Resumes `handle` on `context`'s thread: at the end of the scope when `context` belongs to
    // this thread and one is open, otherwise on a later turn of that thread's event loop.
    static void resume(std::coroutine_handle<> handle, std::shared_ptr<QObject> context)
    {
        ResumptionScope* scope = current();
        if (scope && context->thread() == QThread::currentThread() && postedCount() == 0) {
            scope->m_deferred.emplace_back(handle, std::move(context));
            return;
        }
        ++postedCount();
        QObject* target = context.get();
        QMetaObject::invokeMethod(
            target,
            [handle, context = std::move(context)] {
                --postedCount();
                handle.resume();
            },
            Qt::QueuedConnection);
    }

private:
    static ResumptionScope*& current()
    {
        static thread_local ResumptionScope* scope = nullptr;
        return scope;
    }
    // Resumptions posted on any thread and not yet run.
    static std::atomic<int>& postedCount()
    {
        static std::atomic<int> count = 0;
        return count;
    }

    ResumptionScope* m_outer;
    std::vector<std::pair<std::coroutine_handle<>, std::shared_ptr<QObject>>> m_deferred;
};

namespace detail {

template <typename T>
struct StreamState {
    std::mutex mutex;
    std::deque<T> buffer;
    bool finished = false;   // the producer will send nothing more
    bool terminated = false; // the stream ended for good, for whatever reason
    std::coroutine_handle<> waiter;
    // An object on the waiting reader's thread, kept alive until the reader has been resumed.
    std::shared_ptr<QObject> waiterContext;
    std::function<void()> onTermination;

    // Resumes a suspended reader on its own thread, never inside the producer's call: on a later
    // turn of its event loop, or at the end of an open ResumptionScope.
    void wakeLocked()
    {
        if (!waiter) {
            return;
        }
        ResumptionScope::resume(std::exchange(waiter, {}), std::exchange(waiterContext, {}));
    }

    // Runs the termination handler once, outside the lock.
    void terminate(std::unique_lock<std::mutex>& lock)
    {
        if (terminated) {
            return;
        }
        terminated = true;
        auto handler = std::exchange(onTermination, {});
        lock.unlock();
        if (handler) {
            handler();
        }
    }
};

} // namespace detail

template <typename T>
class AsyncStreamSink;

// A sequence of values for one reader, buffered without limit and finished by its producer.
// Read it with `co_await stream.next()` from a coroutine on a thread with an event loop: the
// result is the next value, or nothing once the stream has ended. Dropping the stream, or
// cancel(), tells the producer the reader has gone.
template <typename T>
class AsyncStream {
public:
    AsyncStream(AsyncStream&& other) noexcept = default;
    AsyncStream& operator=(AsyncStream&& other) noexcept
    {
        if (this != &other) {
            cancel();
            m_state = std::move(other.m_state);
            m_context = std::move(other.m_context);
        }
        return *this;
    }
    AsyncStream(const AsyncStream&) = delete;
    AsyncStream& operator=(const AsyncStream&) = delete;
    ~AsyncStream() { cancel(); }

    class NextAwaiter {
    public:
        NextAwaiter(std::shared_ptr<detail::StreamState<T>> state, std::shared_ptr<QObject> context)
            : m_state(std::move(state)), m_context(context)
        {}
        bool await_ready()
        {
            std::lock_guard lock(m_state->mutex);
            return !m_state->buffer.empty() || m_state->finished || m_state->terminated;
        }
        bool await_suspend(std::coroutine_handle<> handle)
        {
            std::lock_guard lock(m_state->mutex);
            if (!m_state->buffer.empty() || m_state->finished || m_state->terminated) {
                return false;
            }
            m_state->waiter = handle;
            m_state->waiterContext = m_context;
            return true;
        }
        std::optional<T> await_resume()
        {
            std::unique_lock lock(m_state->mutex);
            if (!m_state->buffer.empty()) {
                T value = std::move(m_state->buffer.front());
                m_state->buffer.pop_front();
                return value;
            }
            m_state->terminate(lock);
            return std::nullopt;
        }

    private:
        std::shared_ptr<detail::StreamState<T>> m_state;
        std::shared_ptr<QObject> m_context;
    };

    NextAwaiter next()
    {
        // The reader resumes on the thread it awaits from.
        if (!m_context || m_context->thread() != QThread::currentThread()) {
            m_context = makeContextObject();
        }
        return NextAwaiter(m_state, m_context);
    }

    // The reader is done: buffered values are dropped, a suspended read ends with nothing, and
    // the producer's termination handler runs.
    void cancel()
    {
        if (!m_state) {
            return;
        }
        std::unique_lock lock(m_state->mutex);
        m_state->buffer.clear();
        m_state->wakeLocked();
        m_state->terminate(lock);
    }

    // Values waiting to be read.
    std::size_t bufferedCount() const
    {
        std::lock_guard lock(m_state->mutex);
        return m_state->buffer.size();
    }

    static std::pair<AsyncStream, AsyncStreamSink<T>> make();

private:
    explicit AsyncStream(std::shared_ptr<detail::StreamState<T>> state) : m_state(std::move(state))
    {}

    std::shared_ptr<detail::StreamState<T>> m_state;
    std::shared_ptr<QObject> m_context;
};

// The producer's end of one AsyncStream.
template <typename T>
class AsyncStreamSink {
public:
    // Ignored once the stream has ended.
    void yield(T value) const
    {
        std::lock_guard lock(m_state->mutex);
        if (m_state->finished || m_state->terminated) {
            return;
        }
        m_state->buffer.push_back(std::move(value));
        m_state->wakeLocked();
    }

    // The reader gets what is buffered, then the end.
    void finish() const
    {
        std::unique_lock lock(m_state->mutex);
        if (m_state->finished || m_state->terminated) {
            return;
        }
        m_state->finished = true;
        m_state->wakeLocked();
        if (m_state->buffer.empty()) {
            m_state->terminate(lock);
        }
    }

    // Called once when the stream ends for any reason: finished and read to the end, cancelled
    // or dropped by its reader. Runs on the thread that ended it.
    void setOnTermination(std::function<void()> handler) const
    {
        std::unique_lock lock(m_state->mutex);
        if (m_state->terminated) {
            lock.unlock();
            handler();
            return;
        }
        m_state->onTermination = std::move(handler);
    }

private:
    friend class AsyncStream<T>;
    explicit AsyncStreamSink(std::shared_ptr<detail::StreamState<T>> state)
        : m_state(std::move(state))
    {}

    std::shared_ptr<detail::StreamState<T>> m_state;
};

template <typename T>
std::pair<AsyncStream<T>, AsyncStreamSink<T>> AsyncStream<T>::make()
{
    auto state = std::make_shared<detail::StreamState<T>>();
    return {AsyncStream<T>(state), AsyncStreamSink<T>(state)};
}

} // namespace nimbrel
