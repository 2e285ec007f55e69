// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "UsageDatabaseFile.h"

#include "base/SetAside.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QVariant>

namespace nimbrel::usagefile {

namespace {

constexpr int schemaVersion = 2;

// SQLite's primary result code of a failure (its extended codes add detail in the higher bits).
int primaryCode(const QSqlError& error)
{
    return error.nativeErrorCode().toInt() & 0xFF;
}

// SQLite's own codes for a file that is no database, or a damaged one: those are set aside.
// Others (busy, locked, read-only, full) may pass.
bool isUnusableFile(const QSqlError& error)
{
    const int code = primaryCode(error);
    return code == 26 || code == 11;
}

// What a failure leaves of a file: to be set aside, to be read as it stands (permission,
// read-only, an I/O error, a full disk, a journal that cannot be made), or nothing for now.
Opening failureOf(const QSqlError& error)
{
    if (isUnusableFile(error)) {
        return Opening::unusable;
    }
    switch (primaryCode(error)) {
    case 3:
    case 8:
    case 10:
    case 13:
    case 14:
        return Opening::unwritable;
    default:
        return Opening::failed;
    }
}

bool run(QSqlDatabase& database, const char* statement, QSqlError& error)
{
    QSqlQuery query(database);
    if (!query.exec(QString::fromLatin1(statement))) {
        error = query.lastError();
        return false;
    }
    return true;
}

struct Table {
    const char* name;
    // The version of the file that first had it.
    int since;
    std::initializer_list<const char*> columns;
    const char* creation;
};

const Table tables[] = {
    {"hours",
     1,
     {"period", "interface", "download", "upload"},
     "CREATE TABLE IF NOT EXISTS hours (period TEXT NOT NULL, interface TEXT NOT NULL, download "
     "INTEGER NOT NULL, upload INTEGER NOT NULL, PRIMARY KEY (period, interface)) WITHOUT ROWID"},
    {"days",
     1,
     {"period", "interface", "download", "upload"},
     "CREATE TABLE IF NOT EXISTS days (period TEXT NOT NULL, interface TEXT NOT NULL, download "
     "INTEGER NOT NULL, upload INTEGER NOT NULL, PRIMARY KEY (period, interface)) WITHOUT ROWID"},
    {"months",
     1,
     {"period", "interface", "download", "upload"},
     "CREATE TABLE IF NOT EXISTS months (period TEXT NOT NULL, interface TEXT NOT NULL, download "
     "INTEGER NOT NULL, upload INTEGER NOT NULL, PRIMARY KEY (period, interface)) WITHOUT ROWID"},
    {"marks",
     1,
     {"interface", "boot", "interfaceIndex", "download", "upload", "monotonic"},
     "CREATE TABLE IF NOT EXISTS marks (interface TEXT PRIMARY KEY NOT NULL, boot TEXT NOT NULL, "
     "interfaceIndex INTEGER NOT NULL, download INTEGER NOT NULL, upload INTEGER NOT NULL, "
     "monotonic INTEGER NOT NULL) WITHOUT ROWID"},
    // The allowance warnings given, by the day their month began.
    {"warnings",
     2,
     {"period", "allowance", "percent"},
     "CREATE TABLE IF NOT EXISTS warnings (period TEXT NOT NULL, allowance INTEGER NOT NULL, "
     "percent INTEGER NOT NULL, PRIMARY KEY (period, allowance, percent)) WITHOUT ROWID"},
};

// Whether what the file holds is a usage database of version `version`: the tables of that
// version, with their columns, and nothing else of its own. A file of no version may hold some of
// the tables, with their columns (as one written by hand or by a script in this form), and
// gains the others.
bool holdsOurTablesAlone(QSqlDatabase& database, int version)
{
    std::set<std::string> present;
    QSqlQuery contents(database);
    if (!contents.exec(QStringLiteral(
            "SELECT name FROM sqlite_master WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"))) {
        return false;
    }
    while (contents.next()) {
        present.insert(contents.value(0).toString().toStdString());
    }
    contents.finish();
    for (const auto& table : tables) {
        const bool there = present.erase(table.name) == 1;
        if (version > 0 && there != (table.since <= version)) {
            return false;
        }
        if (!there) {
            continue;
        }
        QSqlQuery columns(database);
        if (!columns.exec(QStringLiteral("PRAGMA table_info(%1)").arg(QLatin1String(table.name)))) {
            return false;
        }
        std::vector<std::string> names;
        while (columns.next()) {
            names.push_back(columns.value(1).toString().toStdString());
        }
        if (!std::equal(names.begin(), names.end(), table.columns.begin(), table.columns.end())) {
            return false;
        }
    }
    return present.empty();
}

} // namespace

// SQLite's own sentence ("database or disk is full"), without the driver's beside it.
std::string describe(const QSqlError& error)
{
    const QString said = error.databaseText().isEmpty() ? error.driverText() : error.databaseText();
    return said.toStdString();
}

// Makes the folder, the user's alone, so that the file SQLite makes there is private whatever
// the umask. The file itself is not opened here: a descriptor of it closed in this process would
// drop the locks SQLite holds on it.
bool prepareFile(const std::filesystem::path& file, std::string& error, bool& readOnly)
{
    readOnly = false;
    std::error_code failure;
    const auto folder = file.parent_path();
    std::filesystem::create_directories(folder.parent_path(), failure);
    if (!failure && ::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        failure = std::error_code(errno, std::generic_category());
    }
    if (failure) {
        error = "Cannot create " + file.parent_path().string() + ": " + failure.message();
        return false;
    }
    const bool exists = ::access(file.c_str(), F_OK) == 0;
    // SQLite writes its journal and index beside the file: a folder that cannot be written
    // leaves the file to be read as it stands, as a read-only file does.
    for (const auto& place : exists ? std::vector{file, folder} : std::vector{folder}) {
        if (::access(place.c_str(), W_OK) != 0) {
            if (exists && (errno == EROFS || errno == EACCES) &&
                ::access(file.c_str(), R_OK) == 0) {
                readOnly = true;
                return true;
            }
            error = "Cannot write " + place.string() + ": " + std::strerror(errno);
            return false;
        }
    }
    return true;
}

FolderLock::FolderLock(const std::filesystem::path& folder)
    : m_descriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{
    // Waited for: the one who holds it only sets a file aside and makes a new one.
    if (m_descriptor >= 0) {
        while (::flock(m_descriptor, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
}

FolderLock::~FolderLock()
{
    if (m_descriptor >= 0) {
        ::close(m_descriptor);
    }
}

std::optional<std::filesystem::path> setAsideWithJournal(const std::filesystem::path& file,
                                                         int& error)
{
    const auto aside = setAsideAsInvalid(file, error);
    if (aside) {
        for (const char* part : {"-wal", "-shm"}) {
            const std::string from = file.string() + part;
            const std::string to = aside->string() + part;
            // Gone already, or never made: nothing to move.
            (void)::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
        }
    }
    return aside;
}

Opening openConnection(const QString& connection, const std::filesystem::path& file,
                       std::chrono::milliseconds lockWait, bool readOnly, std::string& error)
{
    QSqlDatabase database = QSqlDatabase::addDatabase(QString::fromLatin1(driver), connection);
    if (readOnly) {
        // A write-ahead log's readers share an index beside the file, which cannot be made
        // where nothing can be written. A file opened so cannot be written here (read-only, in a
        // read-only folder, on a full disk), by this process or another of its owner's, so it
        // is read as it stands, without the index.
        database.setDatabaseName(QUrl::fromLocalFile(QString::fromStdString(file.string()))
                                     .toString(QUrl::FullyEncoded) +
                                 QStringLiteral("?immutable=1"));
        database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
    } else {
        database.setDatabaseName(QString::fromStdString(file.string()));
        // The recorder writes once a minute; a reader that meets its lock waits a moment for it.
        database.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1")
                                       .arg(static_cast<qlonglong>(lockWait.count())));
    }
    if (!database.open()) {
        error = describe(database.lastError());
        return failureOf(database.lastError());
    }
    // The owner's alone, as SQLite gives its journal and index the file's own permissions.
    struct stat status {};
    if (!readOnly && ::stat(file.c_str(), &status) == 0 && (status.st_mode & 077) != 0) {
        (void)::chmod(file.c_str(), 0600);
    }
    QSqlQuery check(database);
    if (!check.exec(QStringLiteral("PRAGMA quick_check")) || !check.next()) {
        error = describe(check.lastError());
        return failureOf(check.lastError());
    }
    if (check.value(0).toString() != QLatin1String("ok")) {
        error = "it is damaged (" + check.value(0).toString().toStdString() + ")";
        return Opening::unusable;
    }
    check.finish();
    // A newer Nimbrel's file, or another program's, is not this one's to change, not even its
    // journal: the version and the tables are read before anything is written.
    QSqlQuery version(database);
    if (!version.exec(QStringLiteral("PRAGMA user_version")) || !version.next()) {
        error = describe(version.lastError());
        return Opening::failed;
    }
    const int stored = version.value(0).toInt();
    version.finish();
    if (stored > schemaVersion) {
        error = "it was written by a newer Nimbrel (version " + std::to_string(stored) + ")";
        return Opening::failed;
    }
    if (!holdsOurTablesAlone(database, stored)) {
        error = "it is not a usage database of Nimbrel's";
        return Opening::unusable;
    }
    if (readOnly) {
        // Read as it stands; a first version's file lacks only the warnings, which its readers
        // then find none of.
        return Opening::opened;
    }
    QSqlError failure;
    // A write-ahead log, flushed to disk at its checkpoints rather than at every write: the
    // write once a minute then costs the recorder one append, and readers never wait for it. A
    // power cut may lose the latest writes but never damages the file; what they held is
    // credited again from the counters, since their marks went with them.
    (void)run(database, "PRAGMA journal_mode = WAL", failure);
    (void)run(database, "PRAGMA synchronous = NORMAL", failure);
    if (stored < schemaVersion) {
        bool created = database.transaction();
        for (const auto& table : tables) {
            created = created && run(database, table.creation, failure);
        }
        created = created &&
                  run(database, ("PRAGMA user_version = " + std::to_string(schemaVersion)).c_str(),
                      failure);
        if (!created || !database.commit()) {
            const std::string reason = describe(failure.isValid() ? failure : database.lastError());
            database.rollback();
            // Reported, so that the recorder tries again (a full disk has room later).
            error = "cannot create its tables (" + reason + ")";
            return Opening::unwritable;
        }
    }
    return Opening::opened;
}

void closeConnection(const QString& connection)
{
    {
        QSqlDatabase database = QSqlDatabase::database(connection, false);
        database.close();
    }
    QSqlDatabase::removeDatabase(connection);
}

QString uniqueConnectionName()
{
    static std::atomic<int> next{0};
    return QStringLiteral("nimbrel-usage-%1").arg(++next);
}

} // namespace nimbrel::usagefile
