// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "XAppStatusIcon.h"

#include "CompactTitleIcon.h"
#include "IconFiles.h"
#include "PopupMenu.h"
#include "base/InstalledIcon.h"
#include "menubar/AppIcon.h"

#include <utility>

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QGuiApplication>
#include <QMenu>
#include <QPalette>
#include <QTimer>

namespace nimbrel {

namespace {

const QString interfaceName = QStringLiteral("org.x.StatusIcon");
const QString managerPath = QStringLiteral("/org/x/StatusIcon");
// What the applets draw when they have not said their size yet.
constexpr int defaultIconSize = 24;
// GtkPositionType, as the applets pass the panel's edge.
constexpr int panelOnTheRight = 1;
constexpr int panelAtTheBottom = 3;

void registerTypes()
{
    static const bool registered = [] {
        qDBusRegisterMetaType<QMap<QString, QVariantMap>>();
        qDBusRegisterMetaType<DBusManagedObjects>();
        return true;
    }();
    (void)registered;
}

} // namespace

// The object manager at /org/x/StatusIcon, through which the applets list the icons of a name.
class XAppObjectManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.DBus.ObjectManager")

public:
    explicit XAppObjectManager(const XAppStatusIcon& icon) : m_icon(icon) {}

public Q_SLOTS:
    DBusManagedObjects GetManagedObjects() const { return m_icon.managedObjects(); }

Q_SIGNALS:
    void InterfacesAdded(const QDBusObjectPath& object, const QMap<QString, QVariantMap>& added);
    void InterfacesRemoved(const QDBusObjectPath& object, const QStringList& removed);

private:
    const XAppStatusIcon& m_icon;
};

XAppStatusIcon::XAppStatusIcon(QDBusConnection connection)
    : m_connection(std::move(connection)),
      m_objectManager(std::make_unique<XAppObjectManager>(*this))
{
    registerTypes();
}

XAppStatusIcon::~XAppStatusIcon()
{
    if (m_shown) {
        // Leaving the name tells the applets the icon is gone.
        m_connection.unregisterService(serviceName());
        m_connection.unregisterObject(QString::fromLatin1(objectPath));
        m_connection.unregisterObject(managerPath);
    }
}

QString XAppStatusIcon::serviceName() const
{
    // Four parts, as the applets require: org.x.StatusIcon.<one word>.
    return QStringLiteral("org.x.StatusIcon.nimbrel_%1").arg(QCoreApplication::applicationPid());
}

bool XAppStatusIcon::show()
{
    if (m_shown || !m_connection.isConnected()) {
        return m_shown;
    }
    // The objects first: an applet lists them as soon as the name appears.
    m_shown = m_connection.registerObject(managerPath, m_objectManager.get(),
                                          QDBusConnection::ExportAllSlots |
                                              QDBusConnection::ExportAllSignals) &&
              m_connection.registerObject(QString::fromLatin1(objectPath), this,
                                          QDBusConnection::ExportAllSlots |
                                              QDBusConnection::ExportAllProperties) &&
              m_connection.registerService(serviceName());
    return m_shown;
}

DBusManagedObjects XAppStatusIcon::managedObjects() const
{
    return {{QDBusObjectPath(QString::fromLatin1(objectPath)), {{interfaceName, properties()}}}};
}

QVariantMap XAppStatusIcon::properties() const
{
    return {
        {QStringLiteral("Name"), name()},
        {QStringLiteral("IconName"), iconName()},
        {QStringLiteral("TooltipText"), tooltipText()},
        {QStringLiteral("Label"), label()},
        {QStringLiteral("Visible"), visible()},
        {QStringLiteral("IconSize"), iconSize()},
        {QStringLiteral("PrimaryMenuIsOpen"), menuIsOpen()},
        {QStringLiteral("SecondaryMenuIsOpen"), menuIsOpen()},
        {QStringLiteral("Metadata"), metadata()},
    };
}

void XAppStatusIcon::announce(const QStringList& names)
{
    if (!m_shown || names.isEmpty()) {
        return;
    }
    // Once per turn of the event loop: a new title comes with a new tooltip, and the applets
    // hear of both in one signal.
    const bool scheduled = !m_unannounced.isEmpty();
    for (const QString& name : names) {
        if (!m_unannounced.contains(name)) {
            m_unannounced.append(name);
        }
    }
    if (!scheduled) {
        QTimer::singleShot(0, this, &XAppStatusIcon::sendAnnouncement);
    }
}

void XAppStatusIcon::sendAnnouncement()
{
    const QVariantMap all = properties();
    QVariantMap changed;
    for (const QString& name : std::exchange(m_unannounced, {})) {
        changed.insert(name, all.value(name));
    }
    QDBusMessage signal = QDBusMessage::createSignal(
        QString::fromLatin1(objectPath), QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("PropertiesChanged"));
    signal << interfaceName << changed << QStringList();
    m_connection.send(signal);
}

void XAppStatusIcon::setMenu(MenuModel menu)
{
    m_menu = PopupMenu::make(menu, this);
}

void XAppStatusIcon::setTitle(const std::vector<TitleRun>& runs, const std::string& plainText)
{
    QStringList changed;
    // Shortened only while the speed is painted, as the status-notifier item does.
    if (m_presentation != PanelPresentation::speedInIcon) {
        m_lines.reset();
    } else if (auto lines = CompactTitle::lines(runs);
               lines != m_lines || m_iconGraph != m_paintedGraph) {
        m_lines = std::move(lines);
        paintedIconChanged();
        changed.append(QStringLiteral("IconName"));
    }
    const QString label = QString::fromStdString(plainText);
    if (label != m_label) {
        m_label = label;
        if (!this->label().isEmpty()) {
            changed.append(QStringLiteral("Label"));
        }
    }
    announce(changed);
}

void XAppStatusIcon::setToolTip(const std::string& toolTip)
{
    const QString text = QString::fromStdString(toolTip);
    if (text != m_toolTip) {
        m_toolTip = text;
        announce({QStringLiteral("TooltipText")});
    }
}

void XAppStatusIcon::setPresentation(PanelPresentation presentation)
{
    if (presentation == m_presentation) {
        return;
    }
    m_presentation = presentation;
    if (paintsSpeed()) {
        paintedIconChanged();
    }
    announce({QStringLiteral("Label"), QStringLiteral("IconName")});
}

void XAppStatusIcon::setIconSize(int size)
{
    if (size <= 0 || size == m_iconSize) {
        return;
    }
    m_iconSize = size;
    if (paintsSpeed()) {
        paintedIconChanged();
        announce({QStringLiteral("IconName")});
    }
}

bool XAppStatusIcon::menuIsOpen() const
{
    return m_menu && m_menu->isVisible();
}

// The applets draw the label beside the icon, so the automatic choice is the text.
QString XAppStatusIcon::label() const
{
    const bool shown = m_presentation == PanelPresentation::automatic ||
                       m_presentation == PanelPresentation::speedAsText;
    return shown ? m_label : QString();
}

bool XAppStatusIcon::paintsSpeed() const
{
    return m_presentation == PanelPresentation::speedInIcon && m_lines.has_value();
}

// A name from the icon theme, or a file by its absolute path, which the applets take as well.
QString XAppStatusIcon::iconName() const
{
    if (paintsSpeed() && !m_paintedName.isEmpty()) {
        return iconFiles().pathOf(m_paintedName);
    }
    const InstalledIcon& logo = InstalledIcon::current(InstalledIcon::Kind::application);
    if (logo.name != InstalledIcon::genericName && !logo.themeDirectory) {
        return QString::fromStdString(logo.name);
    }
    return logoFile();
}

IconFiles& XAppStatusIcon::iconFiles() const
{
    if (!m_iconFiles) {
        m_iconFiles = std::make_unique<IconFiles>(QStringLiteral("xapp"));
    }
    return *m_iconFiles;
}

QString XAppStatusIcon::logoFile() const
{
    const QString name = QStringLiteral("nimbrel-logo");
    if (!m_logoWritten) {
        const QImage logo = AppIcon::image();
        m_logoWritten =
            !logo.isNull() && iconFiles().write(name, {logo.scaled(64, 64, Qt::KeepAspectRatio,
                                                                   Qt::SmoothTransformation)});
    }
    return m_logoWritten ? iconFiles().pathOf(name) : QString();
}

void XAppStatusIcon::paintedIconChanged()
{
    const int size = m_iconSize > 0 ? m_iconSize : defaultIconSize;
    const QColor text = QGuiApplication::palette().color(QPalette::WindowText);
    m_paintedGraph = m_iconGraph;
    if (QString name = iconFiles().replace(
            m_paintedName, QStringLiteral("nimbrel-speed-"),
            {CompactTitleIcon::paint(*m_lines, text, QSize(size, size), m_paintedGraph)});
        !name.isEmpty()) {
        m_paintedName = std::move(name);
    }
}

void XAppStatusIcon::ButtonPress(int, int, uint, uint, int) {}

void XAppStatusIcon::ButtonRelease(int x, int y, uint button, uint, int panelPosition)
{
    // The primary and secondary buttons open the one menu; the applet waits for this answer.
    if ((button != 1 && button != 3) || !m_menu) {
        return;
    }
    QTimer::singleShot(0, this, [this, x, y, panelPosition] {
        if (!m_menu || m_menu->isVisible()) {
            return;
        }
        // Away from the panel's edge: above a panel at the bottom, left of one on the right.
        QPoint at(x, y);
        const QSize size = m_menu->sizeHint();
        if (panelPosition == panelAtTheBottom) {
            at.ry() -= size.height();
        } else if (panelPosition == panelOnTheRight) {
            at.rx() -= size.width();
        }
        m_menu->popup(at);
    });
}

void XAppStatusIcon::Scroll(int, int, uint) {}

} // namespace nimbrel

#include "XAppStatusIcon.moc"
