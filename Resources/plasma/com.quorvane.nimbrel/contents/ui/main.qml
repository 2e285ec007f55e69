// SPDX-FileCopyrightText: 2027 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
// Nimbrel's title as text in a Plasma panel (or its system tray), as the running Nimbrel gives it
// on the session bus (com.quorvane.Nimbrel.Panel1; Documentation/Development/PanelInterface.md).
// Plasma's QML can call D-Bus methods but not follow signals, so the widget asks for the next
// title (NextTitle), which Nimbrel answers when the title changes: one call for each new title.
import QtQuick
import QtQuick.Layouts
import org.kde.plasma.plasmoid
import org.kde.plasma.core as PlasmaCore
import org.kde.plasma.components as PlasmaComponents
import org.kde.plasma.extras as PlasmaExtras
import org.kde.plasma.workspace.dbus as DBus
import org.kde.kirigami as Kirigami

PlasmoidItem {
    id: root

    readonly property string nimbrelName: "com.quorvane.Nimbrel"
    readonly property string panelPath: "/com/quorvane/Nimbrel/Panel"
    readonly property string panelInterface: "com.quorvane.Nimbrel.Panel1"
    // The direction colours of Nimbrel's own title; the speeds take the panel's text colour.
    readonly property var roleColours: ({download: "#30B86B", upload: "#3988E8"})

    property string title: ""
    property string markup: ""
    property string guide: ""
    property bool hosting: false
    // Each follow of a Nimbrel has its number: the answers of one that has gone are dropped.
    property int following: 0

    preferredRepresentation: compactRepresentation
    // Until Nimbrel answers, nothing shows (in the tray, the widget is hidden).
    Plasmoid.status: title !== "" ? PlasmaCore.Types.ActiveStatus : PlasmaCore.Types.HiddenStatus
    toolTipMainText: "Nimbrel"
    toolTipSubText: title

    function escaped(text) {
        return String(text).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
            .replace(/ /g, "&nbsp;");
    }

    // The answer's strings come as objects of their own, which String() makes script strings.
    function show(text, runs, widest) {
        title = String(text);
        guide = String(widest);
        markup = runs.map(run => {
            const colour = roleColours[String(run[1])];
            return colour ? `<font color="${colour}">${escaped(run[0])}</font>` : escaped(run[0]);
        }).join("");
        // Shown here, Nimbrel's status item leaves the panel, so that the speed shows once.
        if (!hosting) {
            hosting = true;
            call("RegisterTitleHost");
        }
    }

    // Nothing to show: Nimbrel has gone (`gone`, and with it what it knew of this widget), or
    // did not answer.
    function forget(gone) {
        ++following;
        title = "";
        markup = "";
        if (gone) {
            hosting = false;
        } else {
            retry.start();
        }
    }

    function follow(known, generation) {
        const reply = DBus.SessionBus.asyncCall({
            service: nimbrelName, path: panelPath, iface: panelInterface, member: "NextTitle",
            arguments: [known], signature: "(u)"
        });
        reply.finished.connect(() => {
            if (generation !== following) {
                return;
            }
            if (reply.isError) {
                // Nimbrel is quitting, or did not answer in time: asked again a little later
                // while its name is there, and followed anew when the name's owner changes.
                forget(false);
                return;
            }
            const [number, text, runs, widest] = reply.values;
            show(text, runs, widest);
            follow(Number(number), generation);
        });
    }

    function call(method) {
        DBus.SessionBus.asyncCall({
            service: nimbrelName, path: panelPath, iface: panelInterface, member: method
        });
    }

    DBus.DBusServiceWatcher {
        id: watcher
        busType: DBus.BusType.Session
        watchedService: root.nimbrelName
        onRegisteredChanged: {
            if (registered) {
                root.follow(0, ++root.following);
            } else {
                root.forget(true);
            }
        }
    }

    Timer {
        id: retry
        interval: 5000
        onTriggered: {
            if (watcher.registered) {
                root.follow(0, ++root.following);
            }
        }
    }

    Component.onCompleted: {
        if (watcher.registered) {
            follow(0, ++following);
        } else {
            // Any call to the name has the bus start Nimbrel where it is installed; where it is
            // not, the call fails and nothing shows.
            DBus.SessionBus.asyncCall({
                service: nimbrelName, path: "/", iface: "org.freedesktop.DBus.Peer", member: "Ping"
            });
        }
    }

    Component.onDestruction: {
        // Its status item comes back to the panel.
        if (hosting) {
            call("UnregisterTitleHost");
        }
    }

    compactRepresentation: MouseArea {
        id: compact
        // The guide's width, the widest text of the title's present form: the widget keeps its
        // width, and the title its place, as the digits change.
        readonly property real titleWidth: root.title !== ""
            ? Math.ceil(guideMetrics.advanceWidth) + Kirigami.Units.smallSpacing * 2 : 0
        Layout.minimumWidth: titleWidth
        Layout.preferredWidth: titleWidth
        Layout.maximumWidth: titleWidth
        acceptedButtons: Qt.LeftButton
        Accessible.role: Accessible.Button
        Accessible.name: root.title
        onClicked: menu.openRelative()

        PlasmaComponents.Label {
            id: label
            anchors.fill: parent
            anchors.leftMargin: Kirigami.Units.smallSpacing
            text: root.markup
            textFormat: Text.StyledText
            // Figures of one width, so that the speeds keep their width as their digits change.
            font.features: {"tnum": 1}
            horizontalAlignment: Text.AlignLeft
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.NoWrap
        }

        TextMetrics {
            id: guideMetrics
            font: label.font
            text: root.guide
        }

        PlasmaExtras.Menu {
            id: menu
            visualParent: compact
            placement: Plasmoid.location === PlasmaCore.Types.TopEdge
                ? PlasmaExtras.Menu.BottomPosedLeftAlignedPopup
                : PlasmaExtras.Menu.TopPosedLeftAlignedPopup

            PlasmaExtras.MenuItem {
                text: "Settings..."
                onClicked: root.call("OpenSettings")
            }
            PlasmaExtras.MenuItem {
                text: "Network Activity..."
                onClicked: root.call("OpenActivity")
            }
            PlasmaExtras.MenuItem {
                separator: true
            }
            PlasmaExtras.MenuItem {
                text: "Quit Nimbrel"
                onClicked: root.call("Quit")
            }
        }
    }

    fullRepresentation: Item {}
}
