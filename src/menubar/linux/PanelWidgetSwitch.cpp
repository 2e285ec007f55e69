// SPDX-FileCopyrightText: 2027 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "PanelWidgetSwitch.h"

#include <optional>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

namespace nimbrel {

namespace {

// Turns the widget on by asking the running desktop over the session bus, and words the result for
// the user. turnOn picks the desktop's function. For GNOME a refused or failed call falls back to
// editing the enabled-extensions setting through the gsettings program, which takes effect at the
// shell's next start. Plasma has no such fallback, and the user is told to add the widget by hand.
// The calls block, so the caller waits for each answer.
const QString extensionUuid = QStringLiteral("nimbrel@quorvane.com");

QDBusMessage callOnSessionBus(QDBusMessage call)
{
    // Without this the bus could start a desktop shell that is not running, just to answer the
    // call.
    call.setAutoStartService(false);
    return QDBusConnection::sessionBus().call(call, QDBus::Block, 10000);
}

// gsettings's answer, or nothing when it fails.
std::optional<QString> gsettings(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("gsettings"), arguments);
    // A program that cannot be started, one that takes over ten seconds, a crash and a non-zero
    // exit code all count as failure.
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        process.kill();
        return std::nullopt;
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Adds the extension to the list GNOME Shell turns on when it starts.
bool addToEnabledExtensions()
{
    const QString schema = QStringLiteral("org.gnome.shell");
    const QString key = QStringLiteral("enabled-extensions");
    const auto current = gsettings({QStringLiteral("get"), schema, key});
    // A list that cannot be read is not taken as empty: writing it back would drop the user's
    // other extensions.
    if (!current) {
        return false;
    }
    // A list of strings as GVariant prints it: ['a', 'b'], or @as [] when empty. Extension
    // uuids hold no quotes.
    QStringList uuids;
    static const QRegularExpression quoted(QStringLiteral("'([^']*)'"));
    for (auto it = quoted.globalMatch(*current); it.hasNext();) {
        uuids.append(it.next().captured(1));
    }
    // Already listed: nothing is written, so turning it on again adds no duplicate.
    if (uuids.contains(extensionUuid)) {
        return true;
    }
    uuids.append(extensionUuid);
    return gsettings(
               {QStringLiteral("set"), schema, key,
                QStringLiteral("['") + uuids.join(QStringLiteral("', '")) + QStringLiteral("']")})
        .has_value();
}

PanelWidgetSwitch::Outcome turnOnGnomeExtension()
{
    QDBusMessage enable = QDBusMessage::createMethodCall(
        QStringLiteral("org.gnome.Shell"), QStringLiteral("/org/gnome/Shell"),
        QStringLiteral("org.gnome.Shell.Extensions"), QStringLiteral("EnableExtension"));
    enable << extensionUuid;
    const QDBusMessage reply = callOnSessionBus(enable);
    // The call can succeed and still answer false. A reply without arguments reads as false too,
    // as value(0) is then an invalid QVariant.
    if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toBool()) {
        return {true, "Nimbrel's extension is on: the top bar shows the speed as text."};
    }
    // The running shell loads the extensions it finds when it starts, and knows nothing of one
    // copied since.
    if (!addToEnabledExtensions()) {
        return {false, "Could not turn Nimbrel's extension on: turn it on in Extensions."};
    }
    // On Wayland the shell is the compositor and cannot restart within the session. An unset
    // variable gets the X11 message, which names logging out as well.
    if (qEnvironmentVariable("XDG_SESSION_TYPE") == QStringLiteral("wayland")) {
        return {false, "Nimbrel's extension comes on when GNOME Shell next starts: log out and "
                       "in again."};
    }
    return {false, "Nimbrel's extension comes on when GNOME Shell next starts: press Alt+F2, "
                   "type r and press Enter, or log out and in again."};
}

PanelWidgetSwitch::Outcome turnOnPlasmaWidget()
{
    QDBusMessage script = QDBusMessage::createMethodCall(
        QStringLiteral("org.kde.plasmashell"), QStringLiteral("/PlasmaShell"),
        QStringLiteral("org.kde.PlasmaShell"), QStringLiteral("evaluateScript"));
    // Once: a panel that has the widget keeps it.
    script << QStringLiteral(
        "const panel = panels()[0];"
        "if (panel && panel.widgets('com.quorvane.nimbrel').length === 0)"
        "    panel.addWidget('com.quorvane.nimbrel');"
        "print(panel && panel.widgets('com.quorvane.nimbrel').length > 0 ? 'shown' : '');");
    // What the script prints comes back as the reply's string. It looks for the widget again after
    // adding it, so "shown" means that it is really there; without a panel it prints an empty
    // string.
    const QDBusMessage reply = callOnSessionBus(script);
    if (reply.type() == QDBusMessage::ReplyMessage &&
        reply.arguments().value(0).toString().trimmed() == QStringLiteral("shown")) {
        return {true, "Nimbrel's widget is in the panel: it shows the speed as text."};
    }
    return {false, "Add \"Nimbrel\" to the panel from \"Add Widgets…\"."};
}

} // namespace

PanelWidgetSwitch::Outcome PanelWidgetSwitch::turnOn(PanelWidgetInstaller::Desktop desktop)
{
    switch (desktop) {
    case PanelWidgetInstaller::Desktop::gnome:
        return turnOnGnomeExtension();
    case PanelWidgetInstaller::Desktop::plasma:
        return turnOnPlasmaWidget();
    case PanelWidgetInstaller::Desktop::other:
        break;
    }
    return {false, "This desktop has no widget of Nimbrel's."};
}

} // namespace nimbrel
