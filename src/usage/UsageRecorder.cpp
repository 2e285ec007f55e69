// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "UsageRecorder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/file.h>
#include <unistd.h>

namespace nimbrel {

UsageRecorder::UsageRecorder(std::filesystem::path database, Sources sources,
                             std::chrono::seconds writeInterval, std::chrono::milliseconds lockWait)
    : m_databasePath(std::move(database)), m_sources(std::move(sources)),
      m_writeIntervalNanoseconds(
          static_cast<std::uint64_t>(std::chrono::nanoseconds(writeInterval).count())),
      m_lockWait(lockWait)
{
    if (!m_sources.linkCapacity) {
        m_sources.linkCapacity = [](const std::string&) {
            return UsageAccountant::unknownLinkBytesPerSecond;
        };
    }
    if (!m_sources.warn) {
        m_sources.warn = [](const std::string&) {
        };
    }
}

UsageRecorder::~UsageRecorder()
{
    flush();
    m_database.reset();
    if (m_lock >= 0) {
        ::close(m_lock);
    }
}

bool UsageRecorder::tryToRecord()
{
    // Recording starts from the stored marks, or not at all: without them the gap since the
    // last recorder's end would be lost. (Opening it also makes the private folder.)
    UsageDatabase* stored = database();
    if (!stored) {
        return false;
    }
    const std::string lockPath = m_databasePath.string() + ".lock";
    const int descriptor =
        ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0) {
        report("Cannot record the usage: cannot open " + lockPath + " (" + std::strerror(errno) +
               ").");
        return false;
    }
    // Held for as long as this process records; the kernel lets it go with the process, however
    // that ends.
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        ::close(descriptor);
        return false;
    }
    m_lock = descriptor;
    m_storedSummary.reset();
    // What this process saw while another recorded was that one's to count.
    m_marks = stored->marks();
    m_pending = {};
    m_givenWarnings.reset();
    return true;
}

UsageDatabase* UsageRecorder::database()
{
    if (!m_database) {
        if (m_lastOpenFailure &&
            m_latestReading - *m_lastOpenFailure < m_writeIntervalNanoseconds) {
            return nullptr;
        }
        std::string error;
        std::string warning;
        m_database = UsageDatabase::open(m_databasePath, error, warning, m_lockWait);
        if (!warning.empty()) {
            // Once, though a read-only file is opened again each minute.
            report(warning);
        }
        if (!m_database) {
            m_lastOpenFailure = m_latestReading;
            report(error);
        }
    }
    return m_database.get();
}

void UsageRecorder::report(const std::string& problem)
{
    if (problem != m_lastProblem) {
        m_lastProblem = problem;
        m_sources.warn(problem);
    }
}

void UsageRecorder::take(const NetworkSnapshot& snapshot, bool counted)
{
    const std::uint64_t now = snapshot.monotonicTimeNanoseconds();
    m_latestReading = now;
    // One conversion to local time a reading: the day for the totals, the hour to file under.
    const LocalHour hour = UsagePeriods::localHour(snapshot.timestamp());
    m_today = hour.date;
    m_hasReading = true;
    if (!isRecording()) {
        if (m_lastAttempt && now - *m_lastAttempt < m_writeIntervalNanoseconds) {
            return;
        }
        m_lastAttempt = now;
        if (!tryToRecord()) {
            return;
        }
        m_lastWrite = now;
    }
    const auto& interface = snapshot.interface();
    if (!interface || !interface->index()) {
        return;
    }
    const std::string& name = interface->name();
    const CounterMark mark{m_sources.bootIdentity,
                           *interface->index(),
                           {snapshot.receivedBytes(), snapshot.transmittedBytes()},
                           now};
    const auto known = m_marks.find(name);
    const bool firstSighting = known == m_marks.end();
    const auto last = firstSighting ? std::nullopt : std::optional<CounterMark>(known->second);
    // The link's speed is asked once per interface, and again before a step it would refuse: a
    // link that negotiated a faster speed since must not lose what it carried.
    auto capacity = m_capacities.find(name);
    const bool asked =
        capacity == m_capacities.end() || capacity->second.index != mark.interfaceIndex;
    if (asked) {
        capacity =
            m_capacities
                .insert_or_assign(name, Capacity{mark.interfaceIndex, m_sources.linkCapacity(name)})
                .first;
    }
    UsageStep step = UsageAccountant::step(last, mark, capacity->second.bytesPerSecond);
    if (step.kind == UsageStep::Kind::refused && !asked) {
        capacity->second.bytesPerSecond = m_sources.linkCapacity(name);
        step = UsageAccountant::step(last, mark, capacity->second.bytesPerSecond);
    }
    if (step.kind == UsageStep::Kind::refused) {
        m_sources.warn("Not counting a reading of " + name + ": " + step.refusal + ".");
    }
    if (counted && (step.credited.downloadBytes > 0 || step.credited.uploadBytes > 0)) {
        m_pending.hours[{hour.key(), name}] += step.credited;
    }
    m_marks[name] = mark;
    m_pending.marks[name] = mark;
    // An interface's first mark is stored at once: were the process to end before the minute's
    // write (a crash, a kill), its next start would find no mark and count nothing of the gap.
    if (firstSighting || !m_lastWrite || now - *m_lastWrite >= m_writeIntervalNanoseconds) {
        m_lastWrite = now;
        flush();
    }
}

void UsageRecorder::flush()
{
    if (!isRecording() || m_pending.empty()) {
        return;
    }
    UsageDatabase* stored = database();
    if (!stored) {
        return;
    }
    if (const auto error = stored->record(m_pending, m_today)) {
        // Kept, and written with the next batch.
        if (stored->isReadOnly()) {
            // Opened to be read only (a read-only file, a full disk), as the opening told: opened
            // again for the next batch, which may find it writable by then.
            m_database.reset();
            m_lastOpenFailure = m_latestReading;
            return;
        }
        report("Cannot save the usage in " + m_databasePath.string() + ": " + *error);
        return;
    }
    reportSuccess();
    m_pending = {};
    m_storedSummary.reset();
}

ByteCounts UsageRecorder::total(const LocalDate& first, const LocalDate& last)
{
    ByteCounts sum;
    if (UsageDatabase* stored = database()) {
        sum = stored->total(first, last);
    }
    sum += pending(first, last);
    return sum;
}

ByteCounts UsageRecorder::pending(const LocalDate& first, const LocalDate& last) const
{
    ByteCounts sum;
    const std::string from = first.key();
    const std::string to = last.key();
    for (const auto& [key, bytes] : m_pending.hours) {
        // Hour keys begin with their day's key.
        const std::string_view day = std::string_view(key.first).substr(0, from.size());
        if (day >= from && day <= to) {
            sum += bytes;
        }
    }
    return sum;
}

UsageSummary UsageRecorder::summary(int monthStartDay)
{
    const LocalDate monthStart = UsagePeriods::allowanceMonthStart(m_today, monthStartDay);
    const bool stale =
        !m_storedSummary || m_storedSummary->today != m_today ||
        m_storedSummary->monthStart != monthStart ||
        (!isRecording() && m_latestReading - m_storedSummary->readAt >= m_writeIntervalNanoseconds);
    if (stale) {
        UsageSummary stored;
        if (UsageDatabase* database = this->database()) {
            stored = {database->total(m_today, m_today), database->total(monthStart, m_today)};
        }
        m_storedSummary = StoredSummary{stored, m_today, monthStart, m_latestReading};
    }
    UsageSummary sum = m_storedSummary->bytes;
    sum.today += pending(m_today, m_today);
    sum.thisMonth += pending(monthStart, m_today);
    return sum;
}

std::optional<UsageReport> UsageRecorder::report(int monthStartDay)
{
    UsageDatabase* stored = m_hasReading ? database() : nullptr;
    if (!stored) {
        return std::nullopt;
    }
    UsageReport report = UsageReport::read(*stored, m_today, monthStartDay);
    // At most a write interval of traffic is pending, on today and perhaps yesterday; it joins
    // the totals and this month's interfaces.
    const LocalDate yesterday = m_today.previousDay();
    const LocalDate monthStart = UsagePeriods::allowanceMonthStart(m_today, monthStartDay);
    const LocalDate lastMonthStart =
        UsagePeriods::allowanceMonthStart(monthStart.previousDay(), monthStartDay);
    report.today += pending(m_today, m_today);
    report.yesterday += pending(yesterday, yesterday);
    report.lastSevenDays += pending(m_today.daysBefore(6), m_today);
    report.thisMonth += pending(monthStart, m_today);
    report.lastMonth += pending(lastMonthStart, monthStart.previousDay());
    // And into the rows of its day and month, so that the lists agree with the totals.
    const auto addTo = [](std::vector<UsageRow>& rows, std::string period,
                          const ByteCounts& bytes) {
        auto row = std::lower_bound(
            rows.begin(), rows.end(), period,
            [](const UsageRow& each, const std::string& sought) { return each.period < sought; });
        if (row == rows.end() || row->period != period) {
            row = rows.insert(row, UsageRow{std::move(period), {}, {}});
        }
        row->bytes += bytes;
    };
    const std::size_t dayKeyLength = m_today.key().size();
    const std::size_t monthKeyLength = m_today.monthKey().size();
    for (const auto& [key, bytes] : m_pending.hours) {
        addTo(report.days, key.first.substr(0, dayKeyLength), bytes);
        addTo(report.months, key.first.substr(0, monthKeyLength), bytes);
    }
    const std::string from = monthStart.key();
    for (const auto& [key, bytes] : m_pending.hours) {
        if (std::string_view(key.first).substr(0, from.size()) < from) {
            continue;
        }
        const auto row =
            std::find_if(report.interfaces.begin(), report.interfaces.end(),
                         [&](const UsageRow& each) { return each.interface == key.second; });
        if (row == report.interfaces.end()) {
            report.interfaces.push_back({{}, key.second, bytes});
        } else {
            row->bytes += bytes;
        }
    }
    std::stable_sort(report.interfaces.begin(), report.interfaces.end(),
                     [](const UsageRow& a, const UsageRow& b) {
                         return a.bytes.downloadBytes + a.bytes.uploadBytes >
                                b.bytes.downloadBytes + b.bytes.uploadBytes;
                     });
    return report;
}

std::optional<std::string> UsageRecorder::forgetHistory()
{
    UsageDatabase* stored = database();
    if (!stored) {
        return m_lastProblem.empty() ? std::string("the usage database cannot be opened")
                                     : m_lastProblem;
    }
    if (auto error = stored->forgetHistory()) {
        return error;
    }
    m_pending.hours.clear();
    // The marks are kept, and written with the next batch: the counters go on from here.
    m_pending.marks = m_marks;
    m_storedSummary.reset();
    m_givenWarnings.reset();
    return std::nullopt;
}

std::optional<AllowanceWarning> UsageRecorder::dueAllowanceWarning(std::uint64_t allowanceBytes,
                                                                   int monthStartDay)
{
    if (!isRecording() || allowanceBytes == 0 ||
        (m_warningNotShownAt &&
         m_latestReading - *m_warningNotShownAt < m_writeIntervalNanoseconds)) {
        return std::nullopt;
    }
    const UsageSummary used = summary(monthStartDay);
    const LocalDate monthStart = UsagePeriods::allowanceMonthStart(m_today, monthStartDay);
    const std::uint64_t usedBytes = used.thisMonth.downloadBytes + used.thisMonth.uploadBytes;
    // Cheap once a second: the stored warnings are read once per month and allowance.
    if (!m_givenWarnings || m_givenWarnings->monthStart != monthStart ||
        m_givenWarnings->allowanceBytes != allowanceBytes) {
        UsageDatabase* stored = database();
        if (!stored) {
            return std::nullopt;
        }
        m_givenWarnings = GivenWarnings{monthStart, allowanceBytes,
                                        stored->allowanceWarnings(monthStart, allowanceBytes)};
    }
    const auto percent =
        AllowanceWarning::due(usedBytes, allowanceBytes, m_givenWarnings->percents);
    if (!percent) {
        return std::nullopt;
    }
    return AllowanceWarning{monthStart, allowanceBytes, *percent, usedBytes};
}

void UsageRecorder::allowanceWarningShown(const AllowanceWarning& warning)
{
    m_warningNotShownAt.reset();
    if (m_givenWarnings && m_givenWarnings->monthStart == warning.monthStart &&
        m_givenWarnings->allowanceBytes == warning.allowanceBytes) {
        m_givenWarnings->percents.insert(warning.percent);
    }
    UsageDatabase* stored = database();
    const auto error = stored ? stored->noteAllowanceWarning(
                                    warning.monthStart, warning.allowanceBytes, warning.percent)
                              : std::optional<std::string>("the database cannot be opened");
    if (error) {
        // Shown, but it may be shown again after a restart.
        report("Cannot note the allowance warning in " + m_databasePath.string() + ": " + *error);
    }
}

void UsageRecorder::allowanceWarningNotShown()
{
    m_warningNotShownAt = m_latestReading;
}

} // namespace nimbrel
