// `nimbrel --status-line` hands over to the nimbrel-status-line program; this runs both for real.
#include "support/AsyncTesting.h"

#include <signal.h>

#include <QProcess>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using nimbrel::testing::runEventLoopUntil;
using namespace std::chrono_literals;

namespace {

TEST(StatusLineProgram, PrintsJsonLinesAndEndsCleanlyOnSigterm)
{
    QProcess program;
    program.setProcessChannelMode(QProcess::SeparateChannels);
    program.start(QStringLiteral(NIMBREL_PROGRAM),
                  {QStringLiteral("--status-line"), QStringLiteral("--json")});
    ASSERT_TRUE(program.waitForStarted(5000));
    ASSERT_TRUE(runEventLoopUntil([&] { return program.canReadLine(); }, 10s));
    const auto line = nlohmann::json::parse(program.readLine().toStdString());
    for (const char* key : {"text", "tooltip", "class", "downloadBytesPerSecond",
                            "uploadBytesPerSecond", "interface"}) {
        EXPECT_TRUE(line.contains(key)) << key;
    }
    EXPECT_TRUE(line["text"].get<std::string>().starts_with("↓ ")) << line.dump();

    ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), SIGTERM), 0);
    ASSERT_TRUE(runEventLoopUntil([&] { return program.state() == QProcess::NotRunning; }, 10s));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
}

TEST(StatusLineProgram, RefusesUnknownOptions)
{
    for (const QStringList& arguments :
         {QStringList{QStringLiteral("--status-line"), QStringLiteral("--bogus")},
          QStringList{QStringLiteral("--json")}}) {
        QProcess program;
        program.start(QStringLiteral(NIMBREL_PROGRAM), arguments);
        ASSERT_TRUE(program.waitForFinished(10000));
        EXPECT_EQ(program.exitCode(), 2) << arguments.join(QLatin1Char(' ')).toStdString();
    }
}

} // namespace
