// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AllowanceWarning.h"
#include "UsageAccountant.h"
#include "UsageDatabase.h"
#include "UsageReport.h"
#include "UsageSummary.h"
#include "measurement/NetworkSnapshot.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace nimbrel {

// Turns the readings of the measured interface into stored usage. Of all the processes that
// run one (the panel, status lines in bars), one records, holding a lock beside the database;
// the others only read, and one of them takes over within a write interval of the recorder's
// end. The first readings after a takeover continue from the marks the last recorder stored, so
// nothing is counted twice or lost. Writes at most once per write interval, and when asked
// (quit, suspend); a write that fails is kept and tried again with the next one. One thread.
class UsageRecorder {
public:
    struct Sources {
        // The boot the counters were read in.
        std::string bootIdentity;
        // The most an interface carries each way, in bytes a second.
        std::function<double(const std::string& interface)> linkCapacity;
        // Told each new problem once (a refused step, a database that cannot be written), and
        // again only after things went well in between.
        std::function<void(const std::string& message)> warn;
    };

    // The readings' own monotonic clock paces writes and takeovers. A write that meets another
    // process's lock on the database waits up to `lockWait`.
    UsageRecorder(std::filesystem::path database, Sources sources,
                  std::chrono::seconds writeInterval = std::chrono::seconds(60),
                  std::chrono::milliseconds lockWait = std::chrono::seconds(2));
    // Writes what is pending, when it records.
    ~UsageRecorder();
    UsageRecorder(const UsageRecorder&) = delete;
    UsageRecorder& operator=(const UsageRecorder&) = delete;

    // A reading of the interface the panel measures. What it adds is counted unless `counted`
    // is false (the user counts only metered connections, and this one is not); the counters
    // are followed either way, so that nothing carried meanwhile is credited later.
    void take(const NetworkSnapshot& snapshot, bool counted = true);
    // Writes what is pending now.
    void flush();

    bool isRecording() const { return m_lock >= 0; }
    // The days from `first` to `last`, stored and still pending.
    ByteCounts total(const LocalDate& first, const LocalDate& last);
    // Today and the month so far, for the day of the latest reading; the month begins on
    // `monthStartDay`. The stored part is read again only after a write or, while another
    // process records, once per write interval, so this is cheap once a second.
    UsageSummary summary(int monthStartDay = 1);
    // The whole report, stored and pending, for the day of the latest reading. Nothing before the
    // first reading, which tells the day, and when no database can be read.
    std::optional<UsageReport> report(int monthStartDay = 1);
    // Forgets every stored total and what is pending; the counters are still followed from
    // where they are. Why it failed otherwise.
    std::optional<std::string> forgetHistory();

    // The warning due now for the month's usage against `allowanceBytes`, if any: only while
    // this process records, so that one process warns, and never for a threshold already
    // warned of this month. None either for a write interval after one that was not shown.
    std::optional<AllowanceWarning> dueAllowanceWarning(std::uint64_t allowanceBytes,
                                                        int monthStartDay = 1);
    // What became of the warning last due: shown (kept in the database, so that no restart
    // shows it again), or not (no notification server): asked again a write interval later.
    void allowanceWarningShown(const AllowanceWarning& warning);
    void allowanceWarningNotShown();

private:
    bool tryToRecord();
    // What is counted but not yet written, on the days from `first` to `last`.
    ByteCounts pending(const LocalDate& first, const LocalDate& last) const;
    UsageDatabase* database();
    void report(const std::string& problem);
    void reportSuccess() { m_lastProblem.clear(); }

    const std::filesystem::path m_databasePath;
    Sources m_sources;
    const std::uint64_t m_writeIntervalNanoseconds;
    const std::chrono::milliseconds m_lockWait;
    int m_lock = -1;
    std::unique_ptr<UsageDatabase> m_database;
    // The counters as last credited, by interface: the stored ones once this process records.
    std::map<std::string, CounterMark> m_marks;
    UsageBatch m_pending;
    std::optional<std::uint64_t> m_lastWrite;
    std::optional<std::uint64_t> m_lastAttempt;
    // When the database last could not be opened: it is tried again a write interval later, not
    // at every reading (a locked one makes each try wait).
    std::optional<std::uint64_t> m_lastOpenFailure;
    // The day of the latest reading, once there is one.
    LocalDate m_today;
    bool m_hasReading = false;
    std::string m_lastProblem;
    // The stored part of the latest summary, and when and for which days it was read.
    struct StoredSummary {
        UsageSummary bytes;
        LocalDate today;
        LocalDate monthStart;
        std::uint64_t readAt = 0;
    };
    std::optional<StoredSummary> m_storedSummary;
    // The link's capacity, asked once per interface and index rather than at every reading.
    struct Capacity {
        std::uint32_t index = 0;
        double bytesPerSecond = 0;
    };
    std::map<std::string, Capacity> m_capacities;
    std::uint64_t m_latestReading = 0;
    // The thresholds already warned of, for one month and allowance, as stored.
    struct GivenWarnings {
        LocalDate monthStart;
        std::uint64_t allowanceBytes = 0;
        std::set<int> percents;
    };
    std::optional<GivenWarnings> m_givenWarnings;
    std::optional<std::uint64_t> m_warningNotShownAt;
};

} // namespace nimbrel
