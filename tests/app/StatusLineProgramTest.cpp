// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
// `nimbrel --status-line` hands over to the nimbrel-status-line program; this runs both for real.
#include "support/AsyncTesting.h"
#include "support/TemporaryDirectory.h"
#include "usage/UsageDatabase.h"

#include <fstream>
#include <signal.h>

#include <QProcess>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace nimbrel;
using nimbrel::testing::runEventLoopUntil;
using namespace std::chrono_literals;

namespace {

// Runs the built programs as child processes and judges them by their output and exit code. A run
// that keeps printing is read through the event loop line by line, while a run that ends by itself
// is waited for and then read whole. Where usage is stored or reported, XDG variables point the
// child at temporary folders, so the user's own data stays out of the results. The last test also
// fills a usage database directly, then compares the program's report with its own sum.
TEST(StatusLineProgram, PrintsJsonLinesAndEndsCleanlyOnSigterm)
{
    QProcess program;
    // Messages on standard error must not mix with the lines parsed as JSON; they are shown if the
    // exit code is wrong.
    program.setProcessChannelMode(QProcess::SeparateChannels);
    // The usage it records goes to a folder of the test's.
    const nimbrel::testing::TemporaryDirectory dataHome;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"),
                       QString::fromStdString(dataHome.path().string()));
    program.setProcessEnvironment(environment);
    // The options reach the status-line program that `nimbrel` becomes.
    program.start(QStringLiteral(NIMBREL_PROGRAM),
                  {QStringLiteral("--status-line"), QStringLiteral("--json"),
                   QStringLiteral("--fixed-width"), QStringLiteral("--interface"),
                   QStringLiteral("lo")});
    ASSERT_TRUE(program.waitForStarted(5000));
    // True only once a whole line has arrived; half a line would make the parser throw.
    ASSERT_TRUE(runEventLoopUntil([&] { return program.canReadLine(); }, 10s));
    const auto line = nlohmann::json::parse(program.readLine().toStdString());
    // Only the presence of the keys is checked, as the first line may come before a measurement.
    for (const char* key : {"text", "tooltip", "class", "downloadBytesPerSecond",
                            "uploadBytesPerSecond", "interface"}) {
        EXPECT_TRUE(line.contains(key)) << key;
    }
    EXPECT_TRUE(line["text"].get<std::string>().starts_with("↓ ")) << line.dump();
    // Once measuring, the stop must not leave a bar with "Waiting for the first measurement".
    program.readAllStandardOutput();
    // The lines buffered so far were dropped just before, so this waits for a later one, which
    // must name the interface given on the command line.
    ASSERT_TRUE(runEventLoopUntil([&] { return program.canReadLine(); }, 5s));
    const auto measured = nlohmann::json::parse(program.readLine().toStdString());
    EXPECT_EQ(measured["interface"], "lo") << measured.dump();
    EXPECT_NE(measured["text"].get<std::string>().find("\u2007"), std::string::npos)
        << "padded with figure spaces: " << measured.dump();
    program.readAllStandardOutput();

    ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), SIGTERM), 0);
    ASSERT_TRUE(runEventLoopUntil([&] { return program.state() == QProcess::NotRunning; }, 10s));
    // A process ended by the signal itself would count as a crash exit, so this shows that the
    // program handled SIGTERM and returned on its own.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    // The output was emptied just before the signal, so these are the lines printed around the
    // stop. The empty piece after the final newline passes too.
    for (const QByteArray& last : program.readAllStandardOutput().split('\n')) {
        EXPECT_FALSE(last.contains("Waiting")) << last.toStdString();
    }
}

TEST(StatusLineProgram, HelpAndVersionFromEitherProgram)
{
    for (const QString& program :
         {QStringLiteral(NIMBREL_PROGRAM), QStringLiteral(NIMBREL_STATUS_LINE_PROGRAM)}) {
        for (const QString& option : {QStringLiteral("--help"), QStringLiteral("--version")}) {
            QProcess process;
            process.start(program, {option});
            ASSERT_TRUE(process.waitForFinished(10000));
            const QString output = QString::fromUtf8(process.readAllStandardOutput());
            EXPECT_EQ(process.exitCode(), 0)
                << program.toStdString() << ' ' << option.toStdString();
            const bool help = option == QStringLiteral("--help");
            // Help must begin with its usage line, while the version text may have the name
            // anywhere.
            EXPECT_TRUE(help ? output.startsWith(QStringLiteral("Usage: "))
                             : output.contains(QStringLiteral("Nimbrel")))
                << output.toStdString();
        }
    }
}

TEST(StatusLineProgram, RefusesUnknownOptions)
{
    // An unknown option behind --status-line, a status-line option without it, and a stray
    // argument after the end of options: each must give exit code 2.
    for (const QStringList& arguments :
         {QStringList{QStringLiteral("--status-line"), QStringLiteral("--bogus")},
          QStringList{QStringLiteral("--json")},
          QStringList{QStringLiteral("--"), QStringLiteral("x")}}) {
        QProcess program;
        program.start(QStringLiteral(NIMBREL_PROGRAM), arguments);
        ASSERT_TRUE(program.waitForFinished(10000));
        EXPECT_EQ(program.exitCode(), 2) << arguments.join(QLatin1Char(' ')).toStdString();
    }
}

} // namespace

// `--usage --json` counts the month from the day the user chose, as the tooltip does.
TEST(StatusLineProgram, TheUsageReportsMonthBeginsOnTheChosenDay)
{
    const nimbrel::testing::TemporaryDirectory home;
    const auto dataHome = home.path() / "data";
    const auto configHome = home.path() / "config";
    // A megabyte and a day's number of bytes on each of the last 40 days.
    const LocalDate today = UsagePeriods::localDate(WallClock::now());
    {
        // This scope lets go of the database before the program opens the same file.
        std::string error;
        std::string warning;
        const auto database =
            UsageDatabase::open(dataHome / "nimbrel" / "usage.sqlite3", error, warning);
        ASSERT_NE(database, nullptr) << error;
        UsageBatch batch;
        // A month spans at most 31 days, so 40 days reach past its start whatever today is, and
        // some days must be left out of the total.
        for (int back = 0; back < 40; ++back) {
            const LocalDate day = today.daysBefore(back);
            // The amounts differ by day, from 1,000,000 today to 1,000,039 on the oldest, so a
            // total shows which days were counted and not just how many. The first number is the
            // download, the one compared below.
            batch.hours[{LocalHour{day, 12}.key(), "eth0"}] = {
                1'000'000 + static_cast<std::uint64_t>(back), 0};
        }
        ASSERT_EQ(database->record(batch, today), std::nullopt);
    }
    const auto thisMonth = [&](const std::string& preferences) {
        std::filesystem::create_directories(configHome / "nimbrel");
        // The temporary stream closes at the end of this statement, so the preferences are on disk
        // before the program starts. Each call overwrites the previous ones.
        std::ofstream(configHome / "nimbrel" / "preferences.json") << preferences;
        QProcess program;
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString(dataHome));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(configHome));
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(NIMBREL_PROGRAM),
                      {QStringLiteral("--usage"), QStringLiteral("--json")});
        EXPECT_TRUE(program.waitForFinished(10000));
        const auto report =
            nlohmann::json::parse(program.readAllStandardOutput().toStdString(), nullptr, false);
        // Output that is not JSON gives -1, which no sum of days can equal, so the comparison
        // fails instead of the parser throwing.
        return report.is_discarded() ? -1 : report["thisMonth"]["downloadBytes"].get<long long>();
    };
    const auto expected = [&](int startDay) {
        const LocalDate start = UsagePeriods::allowanceMonthStart(today, startDay);
        long long sum = 0;
        for (int back = 0; back < 40; ++back) {
            // The start day itself counts. With a start nine days back, days 0 to 9 are added: 10
            // × 1,000,000 + 45 = 10,000,045.
            if (today.daysBefore(back) >= start) {
                sum += 1'000'000 + back;
            }
        }
        return sum;
    };
    // Empty preferences choose no day, and the month must then begin on the 1st.
    EXPECT_EQ(thisMonth("{}"), expected(1));
    EXPECT_EQ(thisMonth(R"({"usageMonthStartDay": 28})"), expected(28));
    // Were both sums equal, a program that ignored the preference would pass the two checks above.
    EXPECT_NE(expected(1), expected(28));
}
