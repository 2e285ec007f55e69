// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
// The `nimbrel` program where no graphical platform can be opened: it says so in one line and
// exits with 3, the status `make run` takes as its cue to show the status line instead.
#include "support/TemporaryDirectory.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace {

TEST(PanelProgram, WithoutAGraphicalPlatformSaysSoInOneLineAndExitsWith3)
{
    nimbrel::testing::TemporaryDirectory runtime;
    struct Case {
        const char* what;
        QString display;
        QString waylandDisplay;
        QString platform;
    };
    // An empty string means that the variable is removed from the program's environment, not set
    // to nothing. The last case also names a display, so that the plugin name is what differs from
    // the second case.
    const Case cases[] = {
        {"no session at all", {}, {}, {}},
        {"an X display that does not answer", QStringLiteral(":9473"), {}, {}},
        {"a Wayland display that does not answer",
         {},
         QStringLiteral("nimbrel-no-such-socket"),
         {}},
        {"a platform plugin that does not exist",
         QStringLiteral(":9473"),
         {},
         QStringLiteral("nimbrel-no-such-platform")},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        auto environment = QProcessEnvironment::systemEnvironment();
        // An empty folder of the test's own, so that no Wayland socket of the real session can be
        // found there.
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"),
                           QString::fromStdString(runtime.path().string()));
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        for (const auto& [name, value] :
             {std::pair{QStringLiteral("DISPLAY"), test.display},
              std::pair{QStringLiteral("WAYLAND_DISPLAY"), test.waylandDisplay},
              std::pair{QStringLiteral("QT_QPA_PLATFORM"), test.platform}}) {
            // Removal matters because the environment starts as a copy of the test's own, which
            // may well name a working display.
            if (value.isEmpty()) {
                environment.remove(name);
            } else {
                environment.insert(name, value);
            }
        }
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(NIMBREL_PROGRAM), {});
        // Also false when the program cannot be started at all, so the checks below run only on a
        // program that really ended.
        ASSERT_TRUE(program.waitForFinished(20000));
        // Trimming drops the newline that ends the message; one that remains inside means more
        // than one line was printed.
        const QString errors = QString::fromLocal8Bit(program.readAllStandardError()).trimmed();
        // The exit code means something only after a normal exit, so a crash is told apart first.
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << errors.toStdString();
        EXPECT_EQ(program.exitCode(), 3) << errors.toStdString();
        EXPECT_TRUE(errors.startsWith(QStringLiteral("nimbrel: "))) << errors.toStdString();
        EXPECT_FALSE(errors.contains(QLatin1Char('\n'))) << errors.toStdString();
        EXPECT_TRUE(errors.contains(QStringLiteral("--status-line"))) << errors.toStdString();
    }
}

} // namespace
