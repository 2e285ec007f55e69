// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "UsageDatabase.h"

#include "UsageDatabaseFile.h"
#include "base/Utf8.h"
#include "base/XdgBaseDirectories.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <QByteArray>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace nimbrel {

using namespace usagefile;

namespace {

// Qt's SQLite driver stores a bound QString as TEXT, so every key and name that is text passes
// through here. The bytes are read as UTF-8, and invalid ones would be replaced, which is why
// name() checks first.
QString text(const std::string& value)
{
    return QString::fromStdString(value);
}

// An interface's name as stored: text when it is UTF-8, as every usual name is, else its bytes
// as they are (a blob), so that it is found again as it was. A name is always stored the same
// way, since which way depends on its bytes alone.
QVariant name(const std::string& value)
{
    return isValidUtf8(value)
               ? QVariant(text(value))
               : QVariant(QByteArray(value.data(), static_cast<qsizetype>(value.size())));
}

// The reverse of name(): the driver returns a blob as a QByteArray and text as a QString, so the
// type of the stored value tells which way the name was written.
std::string nameOf(const QVariant& stored)
{
    return stored.typeId() == QMetaType::QByteArray ? stored.toByteArray().toStdString()
                                                    : stored.toString().toStdString();
}

// SQLite integers are signed 64 bits; counters are unsigned. The bits are kept as they are.
QVariant integer(std::uint64_t value)
{
    // A value of 2^63 or more is stored as a negative number: 2^64 - 1 becomes -1, and
    // unsignedInteger() turns it back into 2^64 - 1.
    return QVariant(static_cast<qlonglong>(value));
}

std::uint64_t unsignedInteger(const QVariant& value)
{
    return static_cast<std::uint64_t>(value.toLongLong());
}

// Ends a transaction, giving nothing on success. A commit that fails, for instance on a lock, can
// leave the transaction open, so it is rolled back to leave the connection ready for the next one.
// The reason is taken first, as the rollback may replace the last error.
std::optional<std::string> commit(QSqlDatabase& database)
{
    if (!database.commit()) {
        std::string reason = describe(database.lastError());
        database.rollback();
        return reason;
    }
    return std::nullopt;
}

// The day from which old rows are judged: `today`, or the day after the newest stored day before
// it when that is earlier; nothing when no day before today is stored (nothing is old then).
std::optional<LocalDate> pruningDay(QSqlDatabase& database, LocalDate today)
{
    QSqlQuery newest(database);
    // Day keys have the form "2027-01-02", so their order as text is their order in time. The
    // comparison is strict because record() has already added its batch when it asks: rows filed
    // under today must not count as the newest day.
    newest.prepare(QStringLiteral("SELECT MAX(period) FROM days WHERE period < ?"));
    newest.addBindValue(text(today.key()));
    // MAX over no rows still yields one row, holding NULL, so a successful next() alone does not
    // mean that a day was found.
    if (!newest.exec() || !newest.next() || newest.value(0).isNull()) {
        return std::nullopt;
    }
    LocalDate stored;
    if (std::sscanf(newest.value(0).toString().toLatin1().constData(), "%d-%d-%d", &stored.year,
                    &stored.month, &stored.day) != 3) {
        return std::nullopt;
    }
    // With 2027-01-05 as the newest earlier day, a today of 2027-01-10 gives 2027-01-06, and so
    // does a today of 2035-01-01. When the newest is yesterday, the result is today.
    return std::min(today, stored.nextDay());
}

} // namespace

std::filesystem::path UsageDatabase::standardPath()
{
    return XdgBaseDirectories::dataHome() / "nimbrel" / "usage.sqlite3";
}

// Tries at most three times. A file found unusable first makes this process take the folder's lock
// and look again; if it is still unusable, it is moved aside, and the third attempt opens the new
// file. Any other failure ends the loop at once and leaves the file where it is.
std::unique_ptr<UsageDatabase> UsageDatabase::open(const std::filesystem::path& file,
                                                   std::string& error, std::string& warning,
                                                   std::chrono::milliseconds lockWait)
{
    if (!QSqlDatabase::isDriverAvailable(QString::fromLatin1(driver))) {
        error = "Qt's SQLite driver is not installed";
        return nullptr;
    }
    // Declared outside the loop so that, once taken, the lock is held until this function returns.
    // It thus covers the second look, the move and the creation of the new file, and no other
    // process that takes it can step in between.
    std::optional<FolderLock> setAsideLock;
    for (int attempt = 0; attempt < 3; ++attempt) {
        bool readOnly = false;
        if (!prepareFile(file, error, readOnly)) {
            return nullptr;
        }
        std::string problem;
        QString connection = uniqueConnectionName();
        Opening opening = openConnection(connection, file, lockWait, readOnly, problem);
        // Reading needs a file that is there: when none could be created, this is skipped and the
        // failure is reported below.
        if (opening == Opening::unwritable && !readOnly && std::filesystem::exists(file)) {
            // A full disk, an I/O error in the journal: the totals stored are still read.
            closeConnection(connection);
            // Only receives the second failure's text, which is dropped: if reading fails too, the
            // error below still gives `problem`, the reason the first opening failed. `connection`
            // then names the second connection, so that is the one closed below.
            std::string reading;
            connection = uniqueConnectionName();
            if (openConnection(connection, file, lockWait, true, reading) == Opening::opened) {
                warning = "The usage database " + file.string() + " cannot be written (" + problem +
                          "); its totals are read as they stand.";
                return std::unique_ptr<UsageDatabase>(new UsageDatabase(file, connection, true));
            }
        }
        if (opening == Opening::opened) {
            // The object takes over the connection and closes it in its destructor. The
            // constructor is private, so std::make_unique cannot be used here.
            return std::unique_ptr<UsageDatabase>(new UsageDatabase(file, connection, readOnly));
        }
        // A connection that failed to open is still registered with Qt under its name, so it has
        // to be removed on this path too.
        closeConnection(connection);
        // What cannot be written cannot be set aside either.
        if (opening != Opening::unusable || readOnly || attempt == 2) {
            error = "Cannot use the usage database " + file.string() + ": " + problem;
            return nullptr;
        }
        if (!setAsideLock) {
            // Looked at again under the folder's lock: of processes that find the file unusable
            // at once, one sets it aside and starts a new one, which the others then open.
            setAsideLock.emplace(file.parent_path());
            continue;
        }
        int setAsideError = 0;
        const auto aside = setAsideWithJournal(file, setAsideError);
        if (!aside) {
            error = "The usage database " + file.string() + " is not usable (" + problem +
                    ") and could not be moved aside (" + std::strerror(setAsideError) + ")";
            return nullptr;
        }
        warning = "The usage database " + file.string() + " is not usable (" + problem +
                  "); moved it aside to " + aside->string() + " and starting a new one.";
    }
    return nullptr;
}

// Expects the name of a connection that is already open. Only the name is kept, and each method
// looks the connection up by it, because Qt wants no QSqlDatabase or query left alive when a
// connection is removed.
UsageDatabase::UsageDatabase(std::filesystem::path file, QString connection, bool readOnly)
    : m_file(std::move(file)), m_connection(std::move(connection)), m_readOnly(readOnly)
{}

UsageDatabase::~UsageDatabase()
{
    closeConnection(m_connection);
}

// Totals and marks go into one transaction because they depend on each other: totals stored
// without their marks would be credited again from the old marks, and marks stored without their
// totals would lose that traffic.
std::optional<std::string> UsageDatabase::record(const UsageBatch& batch, LocalDate today)
{
    QSqlDatabase database = QSqlDatabase::database(m_connection, false);
    if (!database.transaction()) {
        return describe(database.lastError());
    }
    // Takes the reason before the rollback and returns it, so that a failing statement can leave
    // record() in one line with nothing of the batch stored.
    const auto fail = [&database](const QSqlQuery& query) -> std::optional<std::string> {
        std::string reason = describe(query.lastError());
        database.rollback();
        return reason;
    };
    for (const char* table : {"hours", "days", "months"}) {
        QSqlQuery add(database);
        // Each hour of the batch is added to all three tables. Hours that share a day meet in the
        // same row there: 100 bytes at 13h and 50 at 14h make 150 for the day. No columns are
        // named, so the values must be bound in the order of the table's creation.
        add.prepare(QStringLiteral("INSERT INTO %1 VALUES (?, ?, ?, ?) ON CONFLICT (period, "
                                   "interface) DO UPDATE SET download = download + "
                                   "excluded.download, upload = upload + excluded.upload")
                        .arg(QLatin1String(table)));
        // Hours "2027-01-02T13", days "2027-01-02", months "2027-01".
        const std::size_t length = table[0] == 'h' ? std::string::npos : table[0] == 'd' ? 10 : 7;
        for (const auto& [key, bytes] : batch.hours) {
            add.addBindValue(text(key.first.substr(0, length)));
            add.addBindValue(name(key.second));
            add.addBindValue(integer(bytes.downloadBytes));
            add.addBindValue(integer(bytes.uploadBytes));
            if (!add.exec()) {
                return fail(add);
            }
        }
    }
    QSqlQuery mark(database);
    // The interface is the table's primary key, so a new mark replaces the old one. Interfaces
    // absent from the batch keep the mark they have.
    mark.prepare(QStringLiteral("INSERT OR REPLACE INTO marks VALUES (?, ?, ?, ?, ?, ?)"));
    for (const auto& [interface, value] : batch.marks) {
        mark.addBindValue(name(interface));
        mark.addBindValue(text(value.bootIdentity));
        mark.addBindValue(QVariant(static_cast<qlonglong>(value.interfaceIndex)));
        mark.addBindValue(integer(value.counters.downloadBytes));
        mark.addBindValue(integer(value.counters.uploadBytes));
        mark.addBindValue(integer(value.monotonicNanoseconds));
        if (!mark.exec()) {
            return fail(mark);
        }
    }
    // What is old is judged from the newest day stored before today, a day past it at most, not
    // from the clock alone: a clock that jumps years ahead (a dead RTC battery, a wrong time
    // server) must not take the history with it. What its minutes record stays under their dates.
    const auto reference = pruningDay(database, today);
    if (!reference) {
        return commit(database);
    }
    // Hour keys are compared with a plain day key. "2027-01-02" sorts before "2027-01-02T00", so
    // the oldest day kept keeps all its hours.
    const LocalDate oldestHour = reference->daysBefore(hourDays);
    // Day 28 exists in every month, so going back ten years cannot give a date such as 29 February
    // in a common year: 2028-02-29 becomes 2018-02-28. At the end of a month this keeps up to
    // three days more.
    const LocalDate oldestDay{reference->year - historyYears, reference->month,
                              std::min(reference->day, 28)};
    // Each cutoff has the form of its table's keys, since they are compared as text. Marks are not
    // listed: they have no period and are kept whatever their age.
    const std::pair<const char*, std::string> cutoffs[] = {{"hours", oldestHour.key()},
                                                           {"days", oldestDay.key()},
                                                           {"months", oldestDay.monthKey()},
                                                           {"warnings", oldestDay.key()}};
    for (const auto& [table, cutoff] : cutoffs) {
        QSqlQuery prune(database);
        prune.prepare(QStringLiteral("DELETE FROM %1 WHERE period < ?").arg(QLatin1String(table)));
        prune.addBindValue(text(cutoff));
        if (!prune.exec()) {
            return fail(prune);
        }
    }
    return commit(database);
}

// Deletes the rows but keeps the tables and the file's version, so the database stays usable.
// Marks go as well: UsageAccountant::step() credits nothing for an interface without one, so
// earlier traffic does not come back from the counters.
std::optional<std::string> UsageDatabase::forgetHistory()
{
    QSqlDatabase database = QSqlDatabase::database(m_connection, false);
    if (!database.transaction()) {
        return describe(database.lastError());
    }
    for (const char* table : {"hours", "days", "months", "marks", "warnings"}) {
        QSqlQuery clear(database);
        if (!clear.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)))) {
            std::string reason = describe(clear.lastError());
            database.rollback();
            return reason;
        }
    }
    return commit(database);
}

// A query that fails gives an empty set, just as if no warning had been given. This is also what a
// read-only file of the first version gives, as it has no warnings table.
std::set<int> UsageDatabase::allowanceWarnings(const LocalDate& monthStart,
                                               std::uint64_t allowanceBytes) const
{
    std::set<int> percents;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.setForwardOnly(true);
    query.prepare(
        QStringLiteral("SELECT percent FROM warnings WHERE period = ? AND allowance = ?"));
    query.addBindValue(text(monthStart.key()));
    query.addBindValue(static_cast<qlonglong>(allowanceBytes));
    if (query.exec()) {
        while (query.next()) {
            percents.insert(query.value(0).toInt());
        }
    }
    return percents;
}

std::optional<std::string> UsageDatabase::noteAllowanceWarning(const LocalDate& monthStart,
                                                               std::uint64_t allowanceBytes,
                                                               int percent)
{
    QSqlQuery note(QSqlDatabase::database(m_connection, false));
    // Period, allowance and percent together are the primary key, so noting the same warning twice
    // changes nothing and still succeeds. A single statement needs no explicit transaction.
    note.prepare(QStringLiteral("INSERT OR IGNORE INTO warnings VALUES (?, ?, ?)"));
    note.addBindValue(text(monthStart.key()));
    note.addBindValue(static_cast<qlonglong>(allowanceBytes));
    note.addBindValue(percent);
    if (!note.exec()) {
        return describe(note.lastError());
    }
    return std::nullopt;
}

// An empty map means either that no mark is stored or that the query failed; the caller cannot
// tell which.
std::map<std::string, CounterMark> UsageDatabase::marks() const
{
    std::map<std::string, CounterMark> marks;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral(
            "SELECT interface, boot, interfaceIndex, download, upload, monotonic FROM marks"))) {
        return marks;
    }
    while (query.next()) {
        marks[nameOf(query.value(0))] = CounterMark{
            query.value(1).toString().toStdString(),
            static_cast<std::uint32_t>(query.value(2).toLongLong()),
            {unsignedInteger(query.value(3)), unsignedInteger(query.value(4))},
            unsignedInteger(query.value(5)),
        };
    }
    return marks;
}

// Bounds are compared as text, so they must have the form of the table's keys: for hours, a `last`
// of "2027-01-02" would leave out that whole day, as "2027-01-02T00" sorts after it. The table's
// name becomes part of the SQL, since it cannot be bound, so pass only fixed names. A failed query
// gives no rows.
std::vector<UsageRow> UsageDatabase::periods(const char* table, const std::string& first,
                                             const std::string& last) const
{
    std::vector<UsageRow> rows;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT period, SUM(download), SUM(upload) FROM %1 WHERE period "
                                 ">= ? AND period <= ? GROUP BY period ORDER BY period")
                      .arg(QLatin1String(table)));
    query.addBindValue(text(first));
    query.addBindValue(text(last));
    if (!query.exec()) {
        return rows;
    }
    while (query.next()) {
        rows.push_back({query.value(0).toString().toStdString(),
                        {},
                        {unsignedInteger(query.value(1)), unsignedInteger(query.value(2))}});
    }
    return rows;
}

std::vector<UsageRow> UsageDatabase::hours(const std::string& first, const std::string& last) const
{
    return periods("hours", first, last);
}

std::vector<UsageRow> UsageDatabase::days(const std::string& first, const std::string& last) const
{
    return periods("days", first, last);
}

std::vector<UsageRow> UsageDatabase::months(const std::string& first, const std::string& last) const
{
    return periods("months", first, last);
}

// Adds up the rows of the days table, so a range without traffic, a range whose first day is after
// its last and a failed query all give zero.
ByteCounts UsageDatabase::total(const LocalDate& first, const LocalDate& last) const
{
    ByteCounts sum;
    for (const auto& row : periods("days", first.key(), last.key())) {
        sum += row.bytes;
    }
    return sum;
}

std::vector<UsageRow> UsageDatabase::interfaces(const LocalDate& first, const LocalDate& last) const
{
    std::vector<UsageRow> rows;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.setForwardOnly(true);
    // Interfaces with equal totals are ordered by name, so that the order is the same at each
    // reading. The rows span several days, so their period is left empty.
    query.prepare(QStringLiteral(
        "SELECT interface, SUM(download), SUM(upload) FROM days WHERE period >= ? AND period <= "
        "? GROUP BY interface ORDER BY SUM(download) + SUM(upload) DESC, interface"));
    query.addBindValue(text(first.key()));
    query.addBindValue(text(last.key()));
    if (!query.exec()) {
        return rows;
    }
    while (query.next()) {
        rows.push_back({{},
                        nameOf(query.value(0)),
                        {unsignedInteger(query.value(1)), unsignedInteger(query.value(2))}});
    }
    return rows;
}

} // namespace nimbrel
