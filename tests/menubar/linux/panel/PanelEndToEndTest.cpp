// Nimbrel on a real panel: the Ayatana application-indicator service as the watcher and
// xfce4-panel with its indicator plugin as the host, on the X server and session bus that
// panel-end-to-end.sh provides. Each test starts the program, finds its item through the watcher
// and ends it one of the ways a user or the desktop would.
#include "menubar/linux/DBusMenuTypes.h"
#include "support/AsyncTesting.h"

#include <chrono>
#include <signal.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

using namespace nimbrel;
using namespace std::chrono_literals;
using nimbrel::testing::runEventLoopUntil;

namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString itemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString menuInterface = QStringLiteral("com.canonical.dbusmenu");

QDBusMessage callAndWait(const QDBusMessage& message)
{
    auto pending = QDBusConnection::sessionBus().asyncCall(message, 5000);
    runEventLoopUntil([&] { return pending.isFinished(); }, 6s);
    return pending.reply();
}

QVariant property(const QString& service, const QString& path, const QString& interface,
                  const QString& name)
{
    auto get = QDBusMessage::createMethodCall(
        service, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << interface << name;
    const QDBusMessage reply = callAndWait(get);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return {};
    }
    return reply.arguments().front().value<QDBusVariant>().variant();
}

// The watcher's entries look like "<bus name>/<object path>".
QStringList registeredItems()
{
    return property(watcherService, QStringLiteral("/StatusNotifierWatcher"), watcherService,
                    QStringLiteral("RegisteredStatusNotifierItems"))
        .toStringList();
}

std::optional<QString> itemOf(qint64 pid)
{
    const QString tag = QStringLiteral("-%1-").arg(pid);
    for (const QString& entry : registeredItems()) {
        if (entry.contains(tag)) {
            return entry;
        }
    }
    return std::nullopt;
}

bool finishedWithin(QProcess& process, std::chrono::milliseconds timeout)
{
    return runEventLoopUntil([&] { return process.state() == QProcess::NotRunning; }, timeout);
}

void startHelper(QProcess& process, const QString& program, const QStringList& arguments)
{
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    ASSERT_TRUE(process.waitForStarted(5000)) << program.toStdString();
}

class PanelEndToEndTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        registerDBusMenuTypes();
        indicatorService = new QProcess;
        startHelper(*indicatorService, QString::fromLocal8Bit(qgetenv("NIMBREL_INDICATOR_SERVICE")),
                    {});
        panel = new QProcess;
        startHelper(*panel, QStringLiteral("xfce4-panel"), {QStringLiteral("--disable-wm-check")});
    }

    static void TearDownTestSuite()
    {
        for (QProcess* process : {panel, indicatorService}) {
            process->terminate();
            if (!process->waitForFinished(5000)) {
                process->kill();
                process->waitForFinished(5000);
            }
            delete process;
        }
    }

    void SetUp() override
    {
        ASSERT_TRUE(runEventLoopUntil(
            [] {
                return QDBusConnection::sessionBus().interface()->isServiceRegistered(
                    watcherService);
            },
            20s))
            << "the indicator service never took the watcher's name";
        ASSERT_EQ(panel->state(), QProcess::Running) << "xfce4-panel ended";

        nimbrel.setProcessChannelMode(QProcess::MergedChannels);
        nimbrel.start(QString::fromLocal8Bit(qgetenv("NIMBREL_PROGRAM")), {});
        ASSERT_TRUE(nimbrel.waitForStarted(5000));
        ASSERT_TRUE(runEventLoopUntil([&] { return itemOf(nimbrel.processId()).has_value(); }, 10s))
            << "the item never registered; the watcher has: "
            << registeredItems().join(QStringLiteral(", ")).toStdString();
        const QString entry = *itemOf(nimbrel.processId());
        const auto slash = entry.indexOf(QLatin1Char('/'));
        service = entry.left(slash);
        itemPath = entry.mid(slash);
    }

    void TearDown() override
    {
        if (nimbrel.state() != QProcess::NotRunning) {
            nimbrel.kill();
            nimbrel.waitForFinished(5000);
        }
    }

    // Ends cleanly: exit status 0 within 10 s, the item gone from the watcher, and nothing on the
    // output that tells of threads torn down while running or of a sanitizer's findings.
    void expectCleanExit()
    {
        const qint64 pid = nimbrel.processId();
        ASSERT_TRUE(finishedWithin(nimbrel, 10s)) << "still running after 10 s";
        const QString output = QString::fromLocal8Bit(nimbrel.readAll());
        EXPECT_EQ(nimbrel.exitStatus(), QProcess::NormalExit) << output.toStdString();
        EXPECT_EQ(nimbrel.exitCode(), 0) << output.toStdString();
        EXPECT_FALSE(output.contains(QStringLiteral("QThread: Destroyed"))) << output.toStdString();
        EXPECT_FALSE(output.contains(QStringLiteral("Sanitizer"))) << output.toStdString();
        EXPECT_TRUE(runEventLoopUntil([&] { return !itemOf(pid).has_value(); }, 5s))
            << "the watcher still lists the item";
    }

    QString menuPath() const
    {
        return qvariant_cast<QDBusObjectPath>(
                   property(service, itemPath, itemInterface, QStringLiteral("Menu")))
            .path();
    }

    QDBusMessage getLayout() const
    {
        auto call = QDBusMessage::createMethodCall(service, menuPath(), menuInterface,
                                                   QStringLiteral("GetLayout"));
        call << 0 << -1 << QStringList{};
        return callAndWait(call);
    }

    // A click on a menu item, as the panel sends it.
    QDBusMessage clicked(int itemId) const
    {
        auto click = QDBusMessage::createMethodCall(service, menuPath(), menuInterface,
                                                    QStringLiteral("Event"));
        click << itemId << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(0)) << 0u;
        return click;
    }

    inline static QProcess* indicatorService = nullptr;
    inline static QProcess* panel = nullptr;
    QProcess nimbrel;
    QString service;
    QString itemPath;
};

TEST_F(PanelEndToEndTest, ShowsTheTitleAndQuitsFromItsMenu)
{
    // The label the panel draws: both directions with their units, four spaces apart.
    const QString label =
        property(service, itemPath, itemInterface, QStringLiteral("XAyatanaLabel")).toString();
    static const QRegularExpression titleForm(QStringLiteral(
        "^↓ [0-9]+(\\.[0-9]{1,2})? [KMGT]B/s {4}↑ [0-9]+(\\.[0-9]{1,2})? [KMGT]B/s$"));
    EXPECT_TRUE(titleForm.match(label).hasMatch()) << label.toStdString();
    EXPECT_TRUE(property(service, itemPath, itemInterface, QStringLiteral("ItemIsMenu")).toBool());

    const QString screenshot = QString::fromLocal8Bit(qgetenv("NIMBREL_PANEL_SCREENSHOT"));
    if (!screenshot.isEmpty()) {
        // Give the panel a moment to draw the label, then keep what it shows.
        runEventLoopUntil([] { return false; }, 3s);
        EXPECT_EQ(QProcess::execute(QStringLiteral("xwd"),
                                    {QStringLiteral("-root"), QStringLiteral("-silent"),
                                     QStringLiteral("-out"), screenshot}),
                  0);
    }

    ASSERT_FALSE(menuPath().isEmpty());
    const QDBusMessage layoutReply = getLayout();
    ASSERT_EQ(layoutReply.type(), QDBusMessage::ReplyMessage)
        << layoutReply.errorMessage().toStdString();
    const auto layout = qdbus_cast<DBusMenuLayoutItem>(layoutReply.arguments().at(1));
    ASSERT_EQ(layout.children.size(), 3);
    EXPECT_EQ(layout.children[0].properties.value(QStringLiteral("label")).toString(),
              QStringLiteral("Settings..."));
    EXPECT_EQ(layout.children[1].properties.value(QStringLiteral("type")).toString(),
              QStringLiteral("separator"));
    const auto& quit = layout.children[2];
    EXPECT_EQ(quit.properties.value(QStringLiteral("label")).toString(),
              QStringLiteral("Quit Nimbrel"));

    // The program may be gone before it answers; what counts is how it ends.
    QDBusConnection::sessionBus().call(clicked(quit.id), QDBus::NoBlock);
    expectCleanExit();
}

// Whether a top-level window with this title is on the X server.
bool windowShown(const QString& title)
{
    QProcess tree;
    tree.start(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
    tree.waitForFinished(5000);
    return QString::fromLocal8Bit(tree.readAllStandardOutput())
        .contains(QLatin1Char('"') + title + QLatin1Char('"'));
}

TEST_F(PanelEndToEndTest, SettingsFromTheMenuOpensTheWindow)
{
    ASSERT_FALSE(windowShown(QStringLiteral("Nimbrel Settings")));
    const auto layout = qdbus_cast<DBusMenuLayoutItem>(getLayout().arguments().at(1));
    ASSERT_EQ(layout.children.size(), 3);
    EXPECT_EQ(callAndWait(clicked(layout.children[0].id)).type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(
        runEventLoopUntil([] { return windowShown(QStringLiteral("Nimbrel Settings")); }, 10s));
    ::kill(static_cast<pid_t>(nimbrel.processId()), SIGTERM);
    expectCleanExit();
}

TEST_F(PanelEndToEndTest, TheEndOfTheSessionTakesTheSameQuitPath)
{
    // Let a few measurements run first, so the stop has a sampling task to end.
    runEventLoopUntil([] { return false; }, 2500ms);
    ASSERT_EQ(::kill(static_cast<pid_t>(nimbrel.processId()), SIGTERM), 0);
    expectCleanExit();
}

TEST_F(PanelEndToEndTest, ASecondLaunchLeavesTheFirstRunning)
{
    QProcess second;
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(QString::fromLocal8Bit(qgetenv("NIMBREL_PROGRAM")), {});
    ASSERT_TRUE(finishedWithin(second, 10s));
    EXPECT_EQ(second.exitCode(), 0) << second.readAll().toStdString();
    EXPECT_FALSE(itemOf(second.processId()).has_value());

    EXPECT_EQ(nimbrel.state(), QProcess::Running);
    EXPECT_TRUE(itemOf(nimbrel.processId()).has_value());
    ::kill(static_cast<pid_t>(nimbrel.processId()), SIGTERM);
    expectCleanExit();
}

} // namespace
