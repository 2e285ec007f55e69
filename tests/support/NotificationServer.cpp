// SPDX-FileCopyrightText: 2027 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "NotificationServer.h"

#include <QStandardPaths>
#include <QThread>
#include <nlohmann/json.hpp>

namespace nimbrel::testing {

namespace {

// Blocks for up to 5 s and gives the program's standard output. A program that cannot start,
// overruns or exits non-zero yields an empty string, so callers take empty to mean no answer.
QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(5000) || process.exitCode() != 0) {
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

NotificationServer::~NotificationServer()
{
    // The server goes before the display, so that dunst is not left running without its X server.
    // Processes that never started are skipped.
    for (QProcess* process : {&m_server, &m_display}) {
        if (process->state() != QProcess::NotRunning) {
            process->terminate();
            process->waitForFinished(5000);
        }
    }
}

// Each false return sets the reason first; whatever had started by then keeps running until the
// destructor ends it.
bool NotificationServer::start()
{
    for (const char* program : {"Xvfb", "dunst", "dunstctl"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty()) {
            m_reason = std::string(program) + " is missing (Debian: xvfb, dunst)";
            return false;
        }
    }
    // With -displayfd 1 Xvfb picks a free display itself and writes its number to standard output
    // once it is ready: "99" and a newline become DISPLAY ":99" below.
    m_display.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                             QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!m_display.waitForReadyRead(10000)) {
        m_reason = "Xvfb did not start";
        return false;
    }
    const QByteArray number = m_display.readAllStandardOutput().trimmed();
    // Starting from our own environment keeps the session bus address, so dunst and the dunstctl
    // calls in run() meet on the same bus.
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"),
                       QStringLiteral(":") + QString::fromLatin1(number));
    // Its own defaults, whatever the machine's user configured.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                       QString::fromStdString(m_configuration.path().string()));
    m_server.setProcessEnvironment(environment);
    m_server.start(QStringLiteral("dunst"), {});
    // Ten seconds at most; dunstctl asks it over the bus.
    for (int look = 0; look < 40; ++look) {
        if (!run(QStringLiteral("dunstctl"), {QStringLiteral("count")}).isEmpty()) {
            return true;
        }
        QThread::msleep(250);
    }
    m_reason = "dunst did not answer on the bus";
    return false;
}

// Call click() before this, since closing everything leaves no shown notification to act on.
std::vector<std::pair<std::string, std::string>> NotificationServer::received()
{
    run(QStringLiteral("dunstctl"), {QStringLiteral("close-all")});
    std::vector<std::pair<std::string, std::string>> notifications;
    // Parsing without exceptions turns the empty text of a failed run() into a discarded value,
    // and so into an empty list.
    const auto history = nlohmann::json::parse(
        run(QStringLiteral("dunstctl"), {QStringLiteral("history")}).toStdString(), nullptr, false);
    if (history.is_discarded()) {
        return notifications;
    }
    // dunst nests the entries in an outer array and wraps each field in an object with its value
    // under "data".
    for (const auto& entry : history.at("data").at(0)) {
        notifications.emplace_back(entry.at("summary").at("data").get<std::string>(),
                                   entry.at("body").at("data").get<std::string>());
    }
    return notifications;
}

void NotificationServer::click()
{
    run(QStringLiteral("dunstctl"), {QStringLiteral("action")});
}

} // namespace nimbrel::testing
