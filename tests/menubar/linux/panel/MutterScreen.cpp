// SPDX-FileCopyrightText: 2027 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "MutterScreen.h"

#include "support/AsyncTesting.h"

#include <chrono>
#include <optional>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QVariantMap>

namespace nimbrel::testing {

namespace {

using namespace std::chrono_literals;

const QString remoteDesktop = QStringLiteral("org.gnome.Mutter.RemoteDesktop");
const QString remoteDesktopSession = QStringLiteral("org.gnome.Mutter.RemoteDesktop.Session");

// Takes the names the shell answers, once.
void takeToolNames()
{
    static const bool taken = [] {
        QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
        for (const QString& name : {QStringLiteral("org.gnome.Screenshot"),
                                    QStringLiteral("org.freedesktop.impl.portal.desktop.gnome")}) {
            bus->registerService(name);
        }
        return true;
    }();
    (void)taken;
}

// Calls `method` on the shell, again for a few seconds while it refuses (it learns of the names
// taken above asynchronously) or has not yet exported the object.
std::optional<QDBusMessage> callShell(const QString& service, const QString& path,
                                      const QString& interface, const QString& method,
                                      const QVariantList& arguments)
{
    takeToolNames();
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
    call.setArguments(arguments);
    std::optional<QDBusMessage> reply;
    runEventLoopUntil(
        [&] {
            const QDBusMessage answer = QDBusConnection::sessionBus().call(call);
            if (answer.type() == QDBusMessage::ReplyMessage) {
                reply = answer;
                return true;
            }
            runEventLoopFor(200ms);
            return false;
        },
        5s);
    return reply;
}

// The remote desktop session, started once; its object path.
QString pointerSession()
{
    static QString path;
    if (path.isEmpty()) {
        const auto created =
            callShell(remoteDesktop, QStringLiteral("/org/gnome/Mutter/RemoteDesktop"),
                      remoteDesktop, QStringLiteral("CreateSession"), {});
        if (!created || created->arguments().isEmpty()) {
            return {};
        }
        const QString made = created->arguments().constFirst().value<QDBusObjectPath>().path();
        if (!callShell(remoteDesktop, made, remoteDesktopSession, QStringLiteral("Start"), {})) {
            return {};
        }
        // Its virtual pointer and keyboard come a moment after it starts; what is sent to them
        // before is lost.
        runEventLoopFor(500ms);
        path = made;
    }
    return path;
}

bool sessionCall(const QString& method, const QVariantList& arguments)
{
    const QString session = pointerSession();
    return !session.isEmpty() &&
           callShell(remoteDesktop, session, remoteDesktopSession, method, arguments).has_value();
}

} // namespace

bool MutterScreen::inUse()
{
    return qEnvironmentVariable("NIMBREL_SCREEN") == QStringLiteral("mutter");
}

QImage MutterScreen::grab(const QRect& area)
{
    static int taken = 0;
    const QString file = QDir(qEnvironmentVariable("XDG_RUNTIME_DIR"))
                             .filePath(QStringLiteral("screen-%1.png").arg(++taken));
    const auto reply = callShell(
        QStringLiteral("org.gnome.Shell.Screenshot"), QStringLiteral("/org/gnome/Shell/Screenshot"),
        QStringLiteral("org.gnome.Shell.Screenshot"), QStringLiteral("ScreenshotArea"),
        {area.x(), area.y(), area.width(), area.height(), false, file});
    if (!reply || reply->arguments().isEmpty() || !reply->arguments().constFirst().toBool()) {
        return {};
    }
    const QImage image = QImage(file).convertToFormat(QImage::Format_RGB32);
    QFile::remove(file);
    return image;
}

bool MutterScreen::movePointer(const QPoint& to)
{
    // Relative motions alone need no screen-cast stream; the first goes past the bottom right
    // corner, where the pointer stops, so that the pointer is where the test thinks it is. (Not
    // towards the top: a motion that ends against the top edge can set off the shell's hot
    // corner, which opens the overview.)
    static std::optional<QPoint> at;
    if (!at) {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        if (!sessionCall(QStringLiteral("NotifyPointerMotionRelative"),
                         {double(screen.width() * 3), double(screen.height() * 3)})) {
            return false;
        }
        at = screen.bottomRight();
    }
    const QPoint by = to - *at;
    if (!sessionCall(QStringLiteral("NotifyPointerMotionRelative"),
                     {double(by.x()), double(by.y())})) {
        return false;
    }
    at = to;
    return true;
}

bool MutterScreen::click(int button)
{
    // The evdev codes of BTN_LEFT, BTN_MIDDLE and BTN_RIGHT.
    const int code = button == 3 ? 0x111 : button == 2 ? 0x112 : 0x110;
    return sessionCall(QStringLiteral("NotifyPointerButton"), {code, true}) &&
           sessionCall(QStringLiteral("NotifyPointerButton"), {code, false});
}

bool MutterScreen::pressKey(quint32 keysym)
{
    return sessionCall(QStringLiteral("NotifyKeyboardKeysym"), {keysym, true}) &&
           sessionCall(QStringLiteral("NotifyKeyboardKeysym"), {keysym, false});
}

QStringList MutterScreen::windowTitles()
{
    const auto reply = callShell(
        QStringLiteral("org.gnome.Shell.Introspect"), QStringLiteral("/org/gnome/Shell/Introspect"),
        QStringLiteral("org.gnome.Shell.Introspect"), QStringLiteral("GetWindows"), {});
    QStringList titles;
    if (!reply || reply->arguments().isEmpty()) {
        return titles;
    }
    // a{ta{sv}}: each window's id and its properties.
    const auto windows = reply->arguments().constFirst().value<QDBusArgument>();
    windows.beginMap();
    while (!windows.atEnd()) {
        qulonglong id = 0;
        QVariantMap properties;
        windows.beginMapEntry();
        windows >> id >> properties;
        windows.endMapEntry();
        titles.append(properties.value(QStringLiteral("title")).toString());
    }
    windows.endMap();
    return titles;
}

} // namespace nimbrel::testing
