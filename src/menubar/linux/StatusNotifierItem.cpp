#include "StatusNotifierItem.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusServiceWatcher>

namespace nimbrel {

namespace {

const QString itemPath = QStringLiteral("/StatusNotifierItem");
const QString menuPath = QStringLiteral("/MenuBar");
const QString itemInterface = QStringLiteral("org.kde.StatusNotifierItem");
// Hosts that ignore pixmaps draw a broken image without a theme icon name.
const QString themeIcon = QStringLiteral("network-transmit-receive");
// As wide as the widest likely title, so the panel keeps the item's width as digits change.
const QString widestTitle = QStringLiteral("↓ 888.88 MB/s    ↑ 888.88 MB/s");

void registerItemTypes()
{
    static const bool registered = [] {
        qDBusRegisterMetaType<StatusNotifierPixmap>();
        qDBusRegisterMetaType<StatusNotifierPixmapList>();
        qDBusRegisterMetaType<StatusNotifierToolTip>();
        return true;
    }();
    (void)registered;
}

} // namespace

QDBusArgument& operator<<(QDBusArgument& argument, const StatusNotifierPixmap& pixmap)
{
    argument.beginStructure();
    argument << pixmap.width << pixmap.height << pixmap.data;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, StatusNotifierPixmap& pixmap)
{
    argument.beginStructure();
    argument >> pixmap.width >> pixmap.height >> pixmap.data;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const StatusNotifierToolTip& toolTip)
{
    argument.beginStructure();
    argument << toolTip.iconName << toolTip.pixmaps << toolTip.title << toolTip.description;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, StatusNotifierToolTip& toolTip)
{
    argument.beginStructure();
    argument >> toolTip.iconName >> toolTip.pixmaps >> toolTip.title >> toolTip.description;
    argument.endStructure();
    return argument;
}

StatusNotifierItem::StatusNotifierItem(QDBusConnection connection)
    : m_connection(std::move(connection)),
      m_serviceName(
          QStringLiteral("org.kde.StatusNotifierItem-%1-1").arg(QCoreApplication::applicationPid()))
{
    registerItemTypes();
    if (!m_connection.isConnected()) {
        return;
    }
    m_menu = std::make_unique<DBusMenuExporter>(m_connection, menuPath);
    m_exported = m_menu->isExported() &&
                 m_connection.registerObject(itemPath, this,
                                             QDBusConnection::ExportAllSlots |
                                                 QDBusConnection::ExportAllSignals |
                                                 QDBusConnection::ExportAllProperties) &&
                 m_connection.registerService(m_serviceName);
    if (!m_exported) {
        return;
    }
    m_watcherWatcher = new QDBusServiceWatcher(QString::fromLatin1(watcherService), m_connection,
                                               QDBusServiceWatcher::WatchForRegistration, this);
    connect(m_watcherWatcher, &QDBusServiceWatcher::serviceRegistered, this,
            &StatusNotifierItem::registerWithWatcher);
    registerWithWatcher();
}

StatusNotifierItem::~StatusNotifierItem()
{
    if (m_exported) {
        // Leaving the bus name tells the watcher, and so the panel, that the item is gone.
        m_connection.unregisterService(m_serviceName);
        m_connection.unregisterObject(itemPath);
    }
}

void StatusNotifierItem::registerWithWatcher()
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(watcherService), QStringLiteral("/StatusNotifierWatcher"),
        QString::fromLatin1(watcherService), QStringLiteral("RegisterStatusNotifierItem"));
    call << m_serviceName;
    // Without waiting: when no watcher runs, this fails quietly and the service watcher brings
    // the registration when one starts.
    m_connection.asyncCall(call);
}

void StatusNotifierItem::setMenu(MenuModel menu)
{
    if (m_menu) {
        m_menu->setMenu(std::move(menu));
    }
}

void StatusNotifierItem::setTitle(const std::vector<TitleRun>&, const std::string& plainText)
{
    const QString label = QString::fromStdString(plainText);
    if (label == m_label) {
        return;
    }
    m_label = label;
    Q_EMIT XAyatanaNewLabel(m_label, labelGuide());
}

void StatusNotifierItem::setToolTip(const std::string& toolTip)
{
    const QString text = QString::fromStdString(toolTip);
    if (text == m_toolTip) {
        return;
    }
    m_toolTip = text;
    Q_EMIT NewToolTip();
}

QString StatusNotifierItem::iconName() const
{
    return themeIcon;
}

StatusNotifierToolTip StatusNotifierItem::toolTip() const
{
    const qsizetype lineBreak = m_toolTip.indexOf(QLatin1Char('\n'));
    if (lineBreak < 0) {
        return StatusNotifierToolTip{themeIcon, {}, m_toolTip, {}};
    }
    return StatusNotifierToolTip{
        themeIcon, {}, m_toolTip.left(lineBreak), m_toolTip.mid(lineBreak + 1)};
}

QDBusObjectPath StatusNotifierItem::menu() const
{
    return QDBusObjectPath(menuPath);
}

QString StatusNotifierItem::labelGuide() const
{
    return widestTitle;
}

// The item is a menu: hosts open it themselves, so the activations do nothing.
void StatusNotifierItem::Activate(int, int) {}
void StatusNotifierItem::SecondaryActivate(int, int) {}
void StatusNotifierItem::ContextMenu(int, int) {}
void StatusNotifierItem::Scroll(int, const QString&) {}

} // namespace nimbrel
