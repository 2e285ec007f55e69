// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "menubar/CompactTitle.h"
#include "menubar/StatusItemPresenting.h"

#include <memory>
#include <optional>
#include <vector>

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <QVariantMap>

class QMenu;

namespace nimbrel {

class IconFiles;

// What an object manager reports: each object's path, its interfaces and their properties.
using DBusManagedObjects = QMap<QDBusObjectPath, QMap<QString, QVariantMap>>;

// The status item as an XApp status icon (org.x.StatusIcon), the panels' own interface on
// Cinnamon and in the XApp status applets of MATE and Xfce: a text label beside the icon, and
// the clicks passed on with their place, where the item opens its menu itself. Its applets find
// it by its bus name, org.x.StatusIcon.<name>, and the object manager at /org/x/StatusIcon.
class XAppStatusIcon : public QObject, public StatusItemPresenting {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.x.StatusIcon")
    Q_PROPERTY(QString Name READ name)
    Q_PROPERTY(QString IconName READ iconName)
    Q_PROPERTY(QString TooltipText READ tooltipText)
    Q_PROPERTY(QString Label READ label)
    Q_PROPERTY(bool Visible READ visible)
    Q_PROPERTY(int IconSize READ iconSize WRITE setIconSize)
    Q_PROPERTY(bool PrimaryMenuIsOpen READ menuIsOpen)
    Q_PROPERTY(bool SecondaryMenuIsOpen READ menuIsOpen)
    Q_PROPERTY(QString Metadata READ metadata)

public:
    static constexpr const char* objectPath = "/org/x/StatusIcon/Icon";
    static constexpr const char* monitorNamespace = "org.x.StatusIconMonitor";

    explicit XAppStatusIcon(QDBusConnection connection = QDBusConnection::sessionBus());
    ~XAppStatusIcon() override;

    // Takes its bus name and shows itself to the applets; nothing is on the bus before.
    bool show();
    bool isShown() const { return m_shown; }
    QString serviceName() const;

    void setMenu(MenuModel menu) override;
    void setTitle(const std::vector<TitleRun>& runs, const std::string& plainText) override;
    void setToolTip(const std::string& toolTip) override;
    void setPresentation(PanelPresentation presentation) override;
    // Kept for the next title, which is drawn with it.
    void setIconGraph(const IconGraph& graph) override { m_iconGraph = graph; }

    QString name() const { return QStringLiteral("nimbrel"); }
    QString iconName() const;
    QString tooltipText() const { return m_toolTip; }
    QString label() const;
    bool visible() const { return true; }
    int iconSize() const { return m_iconSize; }
    void setIconSize(int size);
    bool menuIsOpen() const;
    QString metadata() const { return {}; }
    QMenu* menu() const { return m_menu.get(); }

    // The object manager's answer: this one icon with its properties.
    DBusManagedObjects managedObjects() const;

public Q_SLOTS:
    // Applets send both; the menu opens on the release, as a menu button's does.
    void ButtonPress(int x, int y, uint button, uint time, int panelPosition);
    void ButtonRelease(int x, int y, uint button, uint time, int panelPosition);
    void Scroll(int delta, int orientation, uint time);

private:
    bool paintsSpeed() const;
    QVariantMap properties() const;
    // Tells the applets which properties changed, with their new values.
    void announce(const QStringList& names);
    void sendAnnouncement();
    void paintedIconChanged();
    QString logoFile() const;
    IconFiles& iconFiles() const;

    QDBusConnection m_connection;
    std::unique_ptr<QObject> m_objectManager;
    bool m_shown = false;
    std::unique_ptr<QMenu> m_menu;
    QString m_label;
    QString m_toolTip;
    int m_iconSize = 0;
    PanelPresentation m_presentation = PanelPresentation::automatic;
    std::optional<std::vector<CompactLine>> m_lines;
    // The graph to draw behind the lines, and the one last drawn.
    IconGraph m_iconGraph;
    IconGraph m_paintedGraph;
    mutable std::unique_ptr<IconFiles> m_iconFiles;
    mutable bool m_logoWritten = false;
    // The properties changed since the applets were last told.
    QStringList m_unannounced;
    // The painted icon now shown, as a name in `m_iconFiles`.
    QString m_paintedName;
};

} // namespace nimbrel

Q_DECLARE_METATYPE(nimbrel::DBusManagedObjects)
