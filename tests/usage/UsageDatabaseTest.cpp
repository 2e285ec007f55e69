// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "usage/UsageDatabase.h"

#include "UsagePrinting.h"
#include "support/DatabaseLock.h"
#include "support/FullDisk.h"
#include "support/TemporaryDirectory.h"
#include "support/TextFiles.h"

#include <csignal>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace nimbrel;
using namespace std::chrono_literals;
using nimbrel::testing::TemporaryDirectory;

namespace {

class UsageDatabaseTest : public ::testing::Test {
protected:
    TemporaryDirectory folder;
    std::filesystem::path file = folder.path() / "nimbrel" / "usage.sqlite3";
    std::string error;
    std::string warning;

    std::unique_ptr<UsageDatabase> open(std::chrono::milliseconds lockWait = 2s)
    {
        error.clear();
        warning.clear();
        return UsageDatabase::open(file, error, warning, lockWait);
    }

    int setAside() const
    {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
            count += entry.path().filename().string().starts_with("usage.sqlite3.invalid-");
        }
        return count;
    }
};

// Makes `file` an SQLite file of these statements, as another program (or a newer Nimbrel) would.
void makeSqliteFile(const std::filesystem::path& file, const std::vector<QString>& statements)
{
    std::filesystem::create_directories(file.parent_path());
    {
        QSqlDatabase other =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        other.setDatabaseName(QString::fromStdString(file.string()));
        ASSERT_TRUE(other.open());
        QSqlQuery query(other);
        for (const QString& statement : statements) {
            ASSERT_TRUE(query.exec(statement)) << statement.toStdString();
        }
        query.finish();
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
}

UsageBatch traffic()
{
    UsageBatch batch;
    batch.hours[{"2027-01-31T23", "wlp2s0"}] = {1'000, 100};
    batch.hours[{"2027-02-01T00", "wlp2s0"}] = {2'000, 200};
    batch.hours[{"2027-02-01T09", "wlp2s0"}] = {4'000, 400};
    batch.hours[{"2027-02-01T09", "enp3s0"}] = {30'000, 3'000};
    batch.marks["wlp2s0"] = {
        "boot-a", 3, {18'446'744'073'709'551'000ULL, 12}, 99 * 1'000'000'000ULL};
    batch.marks["enp3s0"] = {"boot-a", 2, {30'000, 3'000}, 98 * 1'000'000'000ULL};
    return batch;
}

} // namespace

// What one run writes, the next reads: totals by hour, day, month and interface, and the marks
// (counters beyond SQLite's signed range included); the file is the user's alone.
TEST_F(UsageDatabaseTest, WhatOneRunRecordsTheNextReads)
{
    {
        auto database = open();
        ASSERT_NE(database, nullptr) << error;
        EXPECT_EQ(database->record(traffic(), {2027, 2, 1}), std::nullopt);
        // A second batch adds to the same hour.
        UsageBatch more;
        more.hours[{"2027-02-01T09", "wlp2s0"}] = {1, 1};
        EXPECT_EQ(database->record(more, {2027, 2, 1}), std::nullopt);
    }
    struct stat status {};
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(file.parent_path().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u) << "a folder of the user's alone";

    const auto database = open();
    ASSERT_NE(database, nullptr) << error;
    EXPECT_TRUE(warning.empty()) << warning;
    EXPECT_EQ(database->marks(), traffic().marks);
    EXPECT_EQ(database->hours("2027-02-01T00", "2027-02-01T23"),
              (std::vector<UsageRow>{{"2027-02-01T00", "", {2'000, 200}},
                                     {"2027-02-01T09", "", {34'001, 3'401}}}));
    EXPECT_EQ(database->days("2027-01-01", "2027-02-28"),
              (std::vector<UsageRow>{{"2027-01-31", "", {1'000, 100}},
                                     {"2027-02-01", "", {36'001, 3'601}}}));
    EXPECT_EQ(
        database->months("2027-01", "2027-02"),
        (std::vector<UsageRow>{{"2027-01", "", {1'000, 100}}, {"2027-02", "", {36'001, 3'601}}}));
    EXPECT_EQ(database->total({2027, 2, 1}, {2027, 2, 28}), (ByteCounts{36'001, 3'601}));
    EXPECT_EQ(
        database->interfaces({2027, 1, 1}, {2027, 2, 28}),
        (std::vector<UsageRow>{{"", "enp3s0", {30'000, 3'000}}, {"", "wlp2s0", {7'001, 701}}}));

    EXPECT_EQ(database->forgetHistory(), std::nullopt);
    EXPECT_TRUE(database->marks().empty());
    EXPECT_TRUE(database->days("0000", "9999").empty());
}

// Hours are kept for 90 days, days and months for ten years.
TEST_F(UsageDatabaseTest, WhatIsOlderThanIsKeptGoes)
{
    auto database = open();
    ASSERT_NE(database, nullptr) << error;
    UsageBatch old;
    old.hours[{"2017-03-31T10", "eth0"}] = {1, 1};
    old.hours[{"2017-04-01T10", "eth0"}] = {5, 5};
    old.hours[{"2017-04-02T10", "eth0"}] = {2, 2};
    old.hours[{"2027-01-01T10", "eth0"}] = {3, 3};
    old.hours[{"2027-01-02T10", "eth0"}] = {4, 4};
    ASSERT_EQ(database->record(old, {2027, 1, 1}), std::nullopt);
    // 90 days after 2 January, the day after the last one recorded.
    UsageBatch yesterday;
    yesterday.hours[{"2027-04-01T10", "eth0"}] = {6, 6};
    ASSERT_EQ(database->record(yesterday, {2027, 4, 1}), std::nullopt);
    ASSERT_EQ(database->record({}, {2027, 4, 2}), std::nullopt);

    EXPECT_EQ(
        database->hours("0000", "9999"),
        (std::vector<UsageRow>{{"2027-01-02T10", "", {4, 4}}, {"2027-04-01T10", "", {6, 6}}}));
    EXPECT_EQ(database->days("0000", "9999"), (std::vector<UsageRow>{{"2017-04-02", "", {2, 2}},
                                                                     {"2027-01-01", "", {3, 3}},
                                                                     {"2027-01-02", "", {4, 4}},
                                                                     {"2027-04-01", "", {6, 6}}}));
    EXPECT_EQ(database->months("0000", "9999"),
              (std::vector<UsageRow>{
                  {"2017-04", "", {7, 7}}, {"2027-01", "", {7, 7}}, {"2027-04", "", {6, 6}}}));
}

// A clock that jumps eleven years ahead for a few minutes (a dead RTC battery, a wrong time
// server) takes nothing of the history: what is old is judged from the newest day stored before
// the clock's today, never more than a day past it. What the minutes recorded stays under their
// dates, and once the clock is right again the history goes on as it was.
TEST_F(UsageDatabaseTest, AClockThatJumpsAheadDeletesNoHistory)
{
    auto database = open();
    ASSERT_NE(database, nullptr) << error;
    UsageBatch history;
    for (LocalDate day{2026, 12, 23}; day <= LocalDate{2027, 2, 1}; day = day.nextDay()) {
        history.hours[{day.key() + "T12", "wlp2s0"}] = {1'000'000'000, 1'000};
    }
    ASSERT_EQ(database->record(history, {2027, 2, 1}), std::nullopt);
    for (int minute = 0; minute < 2; ++minute) {
        UsageBatch wrong;
        wrong.hours[{"2038-02-01T12", "wlp2s0"}] = {5, 5};
        ASSERT_EQ(database->record(wrong, {2038, 2, 1}), std::nullopt);
    }
    UsageBatch right;
    right.hours[{"2027-02-01T12", "wlp2s0"}] = {7, 7};
    ASSERT_EQ(database->record(right, {2027, 2, 1}), std::nullopt);

    EXPECT_EQ(database->days("2026-01-01", "2027-12-31").size(), 41u);
    EXPECT_EQ(database->total({2027, 2, 1}, {2027, 2, 1}), (ByteCounts{1'000'000'007, 1'007}));
    EXPECT_EQ(database->hours("2026-12-23T00", "2026-12-23T23").size(), 1u);
    EXPECT_EQ(database->total({2038, 2, 1}, {2038, 2, 1}), (ByteCounts{10, 10}));
}

// A year of traffic every hour on two interfaces, written a day at a time: what is kept stays
// small, as hours older than 90 days go.
TEST_F(UsageDatabaseTest, AYearOfTrafficStaysSmall)
{
    auto database = open();
    ASSERT_NE(database, nullptr) << error;
    LocalDate day{2026, 1, 1};
    for (int d = 0; d < 365; ++d, day = day.nextDay()) {
        UsageBatch batch;
        for (int hour = 0; hour < 24; ++hour) {
            const std::string key = day.key() + (hour < 10 ? "T0" : "T") + std::to_string(hour);
            batch.hours[{key, "wlp2s0"}] = {123'456'789, 2'345'678};
            batch.hours[{key, "enp3s0"}] = {9'876'543'210, 87'654'321};
        }
        batch.marks["wlp2s0"] = {"boot-a", 3, {1'000'000'000'000, 1'000'000}, 99};
        ASSERT_EQ(database->record(batch, day), std::nullopt);
    }
    EXPECT_EQ(database->hours("0000", "9999").size(), 91u * 24);
    EXPECT_EQ(database->days("0000", "9999").size(), 365u);
    const auto size = std::filesystem::file_size(file);
    std::printf("a year of hourly traffic on two interfaces: %ju bytes\n",
                static_cast<std::uintmax_t>(size));
    EXPECT_LT(size, 512u * 1024);
}

// A file that is not a database, or a damaged one, is kept aside for the user and a new one
// started, with a warning.
TEST_F(UsageDatabaseTest, AFileThatIsNoDatabaseIsSetAsideAndANewOneStarted)
{
    const std::string garbage(8192, 'x');
    std::filesystem::create_directories(file.parent_path());
    nimbrel::testing::writeText(file, garbage);

    auto database = open();
    ASSERT_NE(database, nullptr) << error;
    EXPECT_NE(warning.find("is not usable"), std::string::npos) << warning;
    EXPECT_NE(warning.find("moved it aside to " + file.string() + ".invalid-"), std::string::npos)
        << warning;
    EXPECT_EQ(database->record(traffic(), {2027, 2, 1}), std::nullopt);
    ASSERT_EQ(setAside(), 1);
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
        if (entry.path().filename().string().starts_with("usage.sqlite3.invalid-")) {
            std::ifstream in(entry.path(), std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), garbage);
        }
    }
}

// Another process holding the database: the write fails and says why, stores nothing, and the
// next write after the lock is gone succeeds. The database is never set aside for it.
TEST_F(UsageDatabaseTest, ALockedDatabaseRefusesTheWriteUntilItIsFree)
{
    auto database = open(0ms);
    ASSERT_NE(database, nullptr) << error;
    {
        const nimbrel::testing::DatabaseLock lock(file);
        ASSERT_TRUE(lock.held());
        const auto failure = database->record(traffic(), {2027, 2, 1});
        ASSERT_TRUE(failure.has_value());
        EXPECT_NE(failure->find("locked"), std::string::npos) << *failure;
        // Opened meanwhile, as by a process starting, it is not taken for a broken file.
        (void)open(0ms);
        EXPECT_TRUE(warning.empty()) << warning;
        EXPECT_EQ(setAside(), 0);
    }
    EXPECT_TRUE(database->days("0000", "9999").empty()) << "nothing of the failed write stays";
    EXPECT_EQ(database->record(traffic(), {2027, 2, 1}), std::nullopt);
    EXPECT_EQ(database->marks(), traffic().marks);
}

// A file of the first version (before the allowance warnings were kept) keeps its totals and
// gains the table of warnings when it is opened.
TEST_F(UsageDatabaseTest, AFirstVersionFileGainsTheWarningsAndKeepsItsTotals)
{
    {
        auto database = open();
        ASSERT_NE(database, nullptr) << error;
        ASSERT_EQ(database->record(traffic(), {2027, 2, 1}), std::nullopt);
    }
    {
        QSqlDatabase older =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("older"));
        older.setDatabaseName(QString::fromStdString(file.string()));
        ASSERT_TRUE(older.open());
        QSqlQuery query(older);
        ASSERT_TRUE(query.exec(QStringLiteral("DROP TABLE warnings")));
        ASSERT_TRUE(query.exec(QStringLiteral("PRAGMA user_version = 1")));
        query.finish();
        older.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("older"));
    auto database = open();
    ASSERT_NE(database, nullptr) << error;
    EXPECT_EQ(database->total({2027, 2, 1}, {2027, 2, 1}), (ByteCounts{36'000, 3'600}));
    EXPECT_EQ(database->noteAllowanceWarning({2027, 2, 1}, 50'000'000'000, 80), std::nullopt);
    EXPECT_EQ(database->allowanceWarnings({2027, 2, 1}, 50'000'000'000), std::set<int>{80});
    EXPECT_TRUE(database->allowanceWarnings({2027, 2, 1}, 60'000'000'000).empty());
    EXPECT_EQ(database->forgetHistory(), std::nullopt);
    EXPECT_TRUE(database->allowanceWarnings({2027, 2, 1}, 50'000'000'000).empty());
}

// Files that are not a usage database of Nimbrel's are never changed: another program's (which
// may have a table named as ours) is set aside whole and a new one started; a newer Nimbrel's is
// left as it is, journal and all, and not used.
TEST_F(UsageDatabaseTest, AFileThatIsNotOursIsNeverChanged)
{
    const QString ourTables =
        QStringLiteral("CREATE TABLE hours (period TEXT NOT NULL, interface TEXT NOT NULL, "
                       "download INTEGER NOT NULL, upload INTEGER NOT NULL, PRIMARY KEY (period, "
                       "interface)) WITHOUT ROWID");
    const struct {
        const char* what;
        std::vector<QString> statements;
        bool setAside;
    } cases[] = {
        {"another program's, with a table named hours",
         {QStringLiteral("CREATE TABLE hours (id INTEGER PRIMARY KEY, label TEXT)"),
          QStringLiteral("INSERT INTO hours VALUES (1, 'theirs')")},
         true},
        {"ours in its version, with a table of another program's",
         {ourTables, QStringLiteral("CREATE TABLE photos (id INTEGER)"),
          QStringLiteral("PRAGMA user_version = 1")},
         true},
        {"a newer Nimbrel's", {ourTables, QStringLiteral("PRAGMA user_version = 9")}, false},
    };
    for (const auto& [what, statements, setAsideWhole] : cases) {
        SCOPED_TRACE(what);
        std::filesystem::remove_all(file.parent_path());
        makeSqliteFile(file, statements);
        const std::string before = nimbrel::testing::readText(file);
        {
            auto database = open();
            if (setAsideWhole) {
                ASSERT_NE(database, nullptr) << error;
                EXPECT_NE(warning.find("it is not a usage database of Nimbrel's"),
                          std::string::npos)
                    << warning;
                EXPECT_EQ(database->record(traffic(), {2027, 2, 1}), std::nullopt);
            } else {
                EXPECT_EQ(database, nullptr);
                EXPECT_NE(error.find("written by a newer Nimbrel (version 9)"), std::string::npos)
                    << error;
            }
        }
        ASSERT_EQ(setAside(), setAsideWhole ? 1 : 0);
        std::filesystem::path kept = file;
        for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
            if (entry.path().filename().string().starts_with("usage.sqlite3.invalid-")) {
                kept = entry.path();
            }
        }
        // Compared whole, not printed: a page of binary.
        EXPECT_TRUE(nimbrel::testing::readText(kept) == before) << "the file was changed";
    }
}

// Processes that start together on a damaged file (two status lines, a panel): one sets it
// aside and starts a new one, which the others open and record in; none sets aside another's
// new database.
TEST_F(UsageDatabaseTest, ProcessesThatFindADamagedFileTogetherSetItAsideOnce)
{
    for (int trial = 0; trial < 5; ++trial) {
        SCOPED_TRACE(trial);
        std::filesystem::remove_all(file.parent_path());
        nimbrel::testing::writeText(file, std::string(8192, 'x'));
        int gun[2];
        ASSERT_EQ(::pipe(gun), 0);
        std::vector<pid_t> children;
        for (int i = 0; i < 4; ++i) {
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                // All begin once the parent closes its end.
                ::close(gun[1]);
                char ignored = 0;
                (void)::read(gun[0], &ignored, 1);
                std::string failure;
                std::string said;
                const auto database = UsageDatabase::open(file, failure, said, 5s);
                ::_exit(database && !database->record(traffic(), {2027, 2, 1}) ? 0 : 1);
            }
            children.push_back(child);
        }
        ::close(gun[0]);
        ::close(gun[1]);
        for (const pid_t child : children) {
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        std::vector<std::string> aside;
        for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
            if (entry.path().filename().string().starts_with("usage.sqlite3.invalid-")) {
                aside.push_back(entry.path().filename().string());
            }
        }
        EXPECT_EQ(aside.size(), 1u) << "set aside once, not the new database too";
        const auto database = open();
        ASSERT_NE(database, nullptr) << error;
        EXPECT_EQ(database->total({2027, 2, 1}, {2027, 2, 1}), (ByteCounts{4 * 36'000, 4 * 3'600}));
    }
}

// A file of no version that holds some of the tables in their form (as one written by a script)
// is the usage database: it keeps its rows and gains the other tables.
TEST_F(UsageDatabaseTest, AFileOfSomeOfTheTablesIsKeptAndCompleted)
{
    std::vector<QString> statements;
    for (const char* table : {"hours", "days", "months"}) {
        statements.push_back(QStringLiteral("CREATE TABLE %1 (period TEXT NOT NULL, interface TEXT "
                                            "NOT NULL, download INTEGER NOT NULL, upload INTEGER "
                                            "NOT NULL, PRIMARY KEY (period, interface)) WITHOUT "
                                            "ROWID")
                                 .arg(QLatin1String(table)));
    }
    statements.push_back(QStringLiteral("INSERT INTO days VALUES ('2027-02-01', 'eth9', 7, 1)"));
    makeSqliteFile(file, statements);
    auto database = open();
    ASSERT_NE(database, nullptr) << error;
    EXPECT_TRUE(warning.empty()) << warning;
    EXPECT_EQ(setAside(), 0);
    EXPECT_EQ(database->total({2027, 2, 1}, {2027, 2, 1}), (ByteCounts{7, 1}));
    EXPECT_EQ(database->record(traffic(), {2027, 2, 1}), std::nullopt);
    EXPECT_EQ(database->marks(), traffic().marks);
}

// A disk that is full as the database is made: the opening says why it cannot be written (not a
// database reported sound without its tables) and reads it as it stands; once there is room
// again the next opening makes it and records.
TEST_F(UsageDatabaseTest, ADatabaseThatCannotBeMadeIsReportedAndMadeLater)
{
    {
        const nimbrel::testing::FullDisk full(2048);
        auto database = open();
        ASSERT_NE(database, nullptr) << error;
        EXPECT_TRUE(database->isReadOnly());
        EXPECT_NE(warning.find("cannot be written (cannot create its tables"), std::string::npos)
            << warning;
        EXPECT_EQ(warning.find("Parameter count"), std::string::npos) << warning;
        EXPECT_TRUE(database->record(traffic(), {2027, 2, 1}).has_value());
    }
    auto database = open();
    ASSERT_NE(database, nullptr) << error;
    EXPECT_FALSE(database->isReadOnly());
    EXPECT_EQ(database->record(traffic(), {2027, 2, 1}), std::nullopt);
    EXPECT_EQ(database->marks(), traffic().marks);
}

// A full disk with a database there: its totals are still read (by `--usage`, the tooltip).
TEST_F(UsageDatabaseTest, ADatabaseOnAFullDiskIsStillRead)
{
    {
        auto database = open();
        ASSERT_NE(database, nullptr) << error;
        ASSERT_EQ(database->record(traffic(), {2027, 2, 1}), std::nullopt);
    }
    ASSERT_FALSE(std::filesystem::exists(file.string() + "-shm"));
    const nimbrel::testing::FullDisk full(1);
    auto database = open();
    ASSERT_NE(database, nullptr) << error;
    EXPECT_EQ(database->total({2027, 2, 1}, {2027, 2, 1}), (ByteCounts{36'000, 3'600}));
    EXPECT_TRUE(database->record(traffic(), {2027, 2, 1}).has_value());
}
