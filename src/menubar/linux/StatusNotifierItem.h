// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DBusMenuExporter.h"
#include "PanelHost.h"
#include "StatusNotifierItemExport.h"
#include "menubar/CompactTitle.h"
#include "menubar/StatusItemPresenting.h"

#include <chrono>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

#include <QDBusConnection>
#include <QObject>

class QDBusServiceWatcher;
class QMenu;

namespace nimbrel {

class IconFiles;

// The status item as a StatusNotifierItem on the session bus, with its menu as a dbusmenu. The
// title is the item's text label (the Ayatana label that GNOME's AppIndicator extension and the
// Ayatana indicator applets draw beside the icon), or is painted into its icon for panels that
// draw icons only: which one follows the presentation the user chose, or, automatically, what
// the panel behind the watcher draws. Registers with the watcher without blocking once it knows
// that panel, and again whenever the watcher gets a new owner (a panel restart), a new host
// comes to it, or it does not list the item.
class StatusNotifierItem : public QObject, public StatusItemPresenting {
    Q_OBJECT

public:
    static constexpr const char* watcherService = "org.kde.StatusNotifierWatcher";
    // How many times a registration the watcher did not take is tried again.
    static constexpr int maximumRegistrationRetries = 5;

    // How long after a registration the item checks that the watcher lists it: a watcher may
    // take a registration and drop it a moment later, once its host fails to set the item up.
    static constexpr std::chrono::milliseconds defaultRegistrationCheckDelay{1500};

    // Registers on `connection`; nothing appears until a watcher takes the registration.
    explicit StatusNotifierItem(
        QDBusConnection connection = QDBusConnection::sessionBus(),
        std::chrono::milliseconds registrationCheckDelay = defaultRegistrationCheckDelay);
    ~StatusNotifierItem() override;

    // Whether the item and its menu are on the bus.
    bool isExported() const { return m_exported; }
    // Whether a watcher took the item's registration, and has not left since.
    bool isWatched() const { return m_watched; }
    QString serviceName() const { return m_serviceName; }
    // What the item registers with the watcher: its object path, the way the hosts' own library
    // (libayatana-appindicator) registers, which every watcher resolves from the caller.
    static QString objectPath();
    // Whether a watcher's entry (a bus name, or a bus name followed by an object path, with an
    // "@" between the two in GNOME's extension) is us.
    bool isOurEntry(const QString& entry) const;

    void setMenu(MenuModel menu) override;
    void setTitle(const std::vector<TitleRun>& runs, const std::string& plainText) override;
    void setTitleGuide(const std::string& widestPlainText) override;
    void setToolTip(const std::string& toolTip) override;
    void setPresentation(PanelPresentation presentation) override;
    // Kept for the next title, which is drawn with it.
    void setIconGraph(const IconGraph& graph) override { m_iconGraph = graph; }

    // What the panel draws; found from the watcher's owner, set directly by tests.
    void setHost(PanelHost host);
    const PanelHost& host() const { return m_host; }
    // The presentation in force: the user's, or for `automatic` the panel's own kind.
    PanelPresentation shownPresentation() const;
    // The folder of the painted icons' files, while a host needs them.
    QString iconFilesFolder() const;
    // Whether the XApp applets show Nimbrel's own XApp status icon; the item then keeps out of
    // the watcher that passes status-notifier items on to them.
    void setXAppIconShown(bool shown) { m_xappIconShown = shown; }
    // The text label hosts are given: the title, or nothing while the speed is painted.
    QString label() const;

Q_SIGNALS:
    // A watcher took the item's registration; host() is the panel behind it.
    void takenByWatcher();
    // A host read the item's menu, as one does that shows the item.
    void menuRead();

private Q_SLOTS:
    // On a new watcher or a new host: registers again, with its retries counted from nought.
    void registerAfresh();

private:
    // Asks which program owns the watcher's name, then registers with what it knows of it.
    void findHostAndRegister(const QString& watcherOwner);
    void registerWithWatcher();
    void checkRegistration();
    void showLabelToTheHost();

    // Hands what hosts read to the object on the bus, after every change of it.
    void publish();
    void openOwnMenu(QPoint at);
    // Sends the item's signal `member` with string arguments from this thread; false when
    // libdbus cannot, and the caller then sends it through Qt D-Bus.
    bool sendSignal(const char* member, std::initializer_list<const char*> texts);
    void sendLabelSignal();
    void sendIconSignal();
    bool paintsSpeed() const;
    QString iconName() const;
    QString iconThemePath() const;
    StatusNotifierPixmapList iconPixmap() const;
    StatusNotifierToolTip toolTip() const;
    // Makes `change` (of the presentation or the host) and tells the host what it now has to
    // show.
    void changeAppearance(const std::function<void()>& change);
    // After a change of the painted text: a new image, under a new file name for hosts that
    // load icons by name (they keep what they loaded under a name).
    void paintedIconChanged();
    // The painted icon at every size, and as a file for hosts that load icons by name.
    void paint();
    // Paints what a title brought while no watcher had the item; whether there was any.
    bool paintIfUnpainted();
    // The logo as a file, for hosts that load icons by name when none is installed.
    QString logoFileName() const;
    // The monochrome icon as a file, for panels that tint it when none is installed.
    QString symbolicFileName() const;
    // Whether `name` is one of the item's own files rather than an installed icon.
    bool isOwnFile(const QString& name) const;
    IconFiles* iconFiles() const;

    QDBusConnection m_connection;
    QString m_serviceName;
    // Lives on the connection's thread while the item does.
    StatusNotifierItemExport* m_export = nullptr;
    bool m_exported = false;
    // Whether a watcher took the item: only then does anyone listen to its signals, and a new
    // watcher reads every property when the item registers.
    bool m_watched = false;
    // Whether the watcher lists the item, so that its host has it. Until then the label is held
    // back: GNOME's AppIndicator extension draws a label only when a signal brings one other than
    // what it read as it added the item, and on an idle link no change would come.
    bool m_listed = false;
    std::unique_ptr<DBusMenuExporter> m_menu;
    // The same menu, opened by the item itself for hosts that leave it to the item.
    std::optional<MenuModel> m_menuModel;
    std::unique_ptr<QMenu> m_popupMenu;
    QDBusServiceWatcher* m_watcherWatcher = nullptr;
    QString m_label;
    // The label guide, in the UTF-8 sent with every label.
    QByteArray m_labelGuide;
    QString m_toolTip;
    int m_registrationRetries = 0;
    std::chrono::milliseconds m_registrationCheckDelay;
    PanelPresentation m_presentation = PanelPresentation::automatic;
    PanelHost m_host;
    // The compact lines of the latest title, which the painted icon shows.
    std::optional<std::vector<CompactLine>> m_lines;
    // The graph to draw behind the lines, and the one last drawn.
    IconGraph m_iconGraph;
    IconGraph m_paintedGraph;
    // Painted once per change of the lines while a watcher has the item, before hosts are told.
    StatusNotifierPixmapList m_paintedPixmaps;
    mutable std::unique_ptr<IconFiles> m_iconFiles;
    mutable bool m_logoWritten = false;
    mutable bool m_symbolicWritten = false;
    // The file name of the painted icon now shown, for hosts that load icons by name.
    QString m_paintedName;
    bool m_xappIconShown = false;
};

} // namespace nimbrel
