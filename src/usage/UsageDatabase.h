// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ByteCounts.h"
#include "CounterMark.h"
#include "UsagePeriods.h"

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QString>

namespace nimbrel {

// Bytes filed under one period (an hour, a day or a month) and, for per-interface readings, one
// interface.
struct UsageRow {
    std::string period;
    std::string interface;
    ByteCounts bytes;

    friend bool operator==(const UsageRow&, const UsageRow&) = default;
};

// What one write adds: bytes per local hour and interface (their day and month follow from the
// hour), and the counter marks to keep from now on.
struct UsageBatch {
    std::map<std::pair<std::string, std::string>, ByteCounts> hours; // (hour key, interface)
    std::map<std::string, CounterMark> marks;                        // by interface name

    bool empty() const { return hours.empty() && marks.empty(); }
};

// The stored usage, in one SQLite file through Qt SQL: totals per hour for 90 days and per day
// and month for ten years, by interface, and the counter marks that let a later run credit what
// it did not see, and the allowance warnings given. Readable by several processes; only one should
// write. One thread.
class UsageDatabase {
public:
    static constexpr int hourDays = 90;
    static constexpr int historyYears = 10;

    // $XDG_DATA_HOME/nimbrel/usage.sqlite3
    static std::filesystem::path standardPath();

    // Opens the database, creating it (readable by its owner alone) with its folder when it is
    // missing. A file that is not a usable database is set aside and a new one started, and
    // `warning` says so. One that cannot be written (read-only, in a read-only folder, on a full
    // disk) is opened to be read as it stands, and `warning` says that. Nothing, with `error`
    // set, when no database can be had there (a locked or unreadable file is not set aside: it
    // may be fine in a moment). A write that meets another process's lock waits up to
    // `lockWait` for it.
    static std::unique_ptr<UsageDatabase>
    open(const std::filesystem::path& file, std::string& error, std::string& warning,
         std::chrono::milliseconds lockWait = std::chrono::seconds(2));
    ~UsageDatabase();
    UsageDatabase(const UsageDatabase&) = delete;
    UsageDatabase& operator=(const UsageDatabase&) = delete;

    const std::filesystem::path& file() const { return m_file; }
    // Opened to be read only: what is recorded fails until the file is opened again.
    bool isReadOnly() const { return m_readOnly; }

    // Adds the batch in one transaction and drops what is older than is kept, counted back from
    // `today`. Why it failed otherwise (the database locked, read-only, the disk full): then
    // nothing of the batch is stored.
    std::optional<std::string> record(const UsageBatch& batch, LocalDate today);
    // Forgets every total, mark and warning given.
    std::optional<std::string> forgetHistory();

    std::map<std::string, CounterMark> marks() const;
    // The percentages of an allowance already warned of in the month that began on
    // `monthStart`, and noting one more. Each allowance has its own: a raised allowance is
    // warned of again.
    std::set<int> allowanceWarnings(const LocalDate& monthStart,
                                    std::uint64_t allowanceBytes) const;
    std::optional<std::string> noteAllowanceWarning(const LocalDate& monthStart,
                                                    std::uint64_t allowanceBytes, int percent);
    // Totals over all interfaces, one row per period from `first` to `last` (keys of the table's
    // kind, both included), oldest first; periods without traffic have no row.
    std::vector<UsageRow> hours(const std::string& first, const std::string& last) const;
    std::vector<UsageRow> days(const std::string& first, const std::string& last) const;
    std::vector<UsageRow> months(const std::string& first, const std::string& last) const;
    // The days from `first` to `last` summed, over all interfaces.
    ByteCounts total(const LocalDate& first, const LocalDate& last) const;
    // The same, per interface, most used first.
    std::vector<UsageRow> interfaces(const LocalDate& first, const LocalDate& last) const;

private:
    UsageDatabase(std::filesystem::path file, QString connection, bool readOnly);

    std::vector<UsageRow> periods(const char* table, const std::string& first,
                                  const std::string& last) const;

    std::filesystem::path m_file;
    QString m_connection;
    bool m_readOnly = false;
};

} // namespace nimbrel
