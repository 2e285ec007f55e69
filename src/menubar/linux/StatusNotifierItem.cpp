// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "StatusNotifierItem.h"

#include "base/InstalledIcon.h"
#include "menubar/AppIcon.h"

#include <algorithm>
#include <dbus/dbus.h>

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QImage>
#include <QTimer>
#include <QtEndian>

namespace nimbrel {

namespace {

constexpr const char* itemObjectPath = "/StatusNotifierItem";
constexpr const char* itemInterfaceName = "org.kde.StatusNotifierItem";
const QString itemPath = QString::fromLatin1(itemObjectPath);
const QString menuPath = QStringLiteral("/MenuBar");
const QString itemInterface = QString::fromLatin1(itemInterfaceName);
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");
// A watcher may take a registration and drop it a moment later, once its host fails to set the
// item up; the check waits that long.
constexpr int registrationCheckDelayMs = 1500;

// The sizes icon-only hosts draw at; each picks the one nearest its slot.
constexpr int logoPixmapSizes[] = {16, 22, 24, 32, 48};

StatusNotifierPixmapList logoPixmaps()
{
    StatusNotifierPixmapList pixmaps;
    const QImage logo = AppIcon::image();
    if (logo.isNull()) {
        return pixmaps;
    }
    for (const int size : logoPixmapSizes) {
        const QImage image = logo.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                 .convertToFormat(QImage::Format_ARGB32);
        StatusNotifierPixmap pixmap{image.width(), image.height(), {}};
        pixmap.data.resize(qsizetype(image.width()) * image.height() * 4);
        auto* out = reinterpret_cast<uchar*>(pixmap.data.data());
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const quint32*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                // The protocol's ARGB32 is in network byte order.
                qToBigEndian(line[x], out);
                out += 4;
            }
        }
        pixmaps.append(pixmap);
    }
    return pixmaps;
}

void registerItemTypes()
{
    static const bool registered = [] {
        qDBusRegisterMetaType<StatusNotifierPixmap>();
        qDBusRegisterMetaType<StatusNotifierPixmapList>();
        qDBusRegisterMetaType<StatusNotifierToolTip>();
        // The properties name the list by its alias, which QtDBus resolves by name.
        qRegisterMetaType<StatusNotifierPixmapList>("nimbrel::StatusNotifierPixmapList");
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
                                               QDBusServiceWatcher::WatchForRegistration |
                                                   QDBusServiceWatcher::WatchForUnregistration,
                                               this);
    connect(m_watcherWatcher, &QDBusServiceWatcher::serviceRegistered, this, [this] {
        m_registrationRetries = 0;
        registerWithWatcher();
    });
    connect(m_watcherWatcher, &QDBusServiceWatcher::serviceUnregistered, this,
            [this] { m_watched = false; });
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

QString StatusNotifierItem::objectPath()
{
    return itemPath;
}

bool StatusNotifierItem::isOurEntry(const QString& entry) const
{
    // "<bus name><object path>", or with an "@" between the two (GNOME's extension); neither
    // character can occur in a bus name.
    const auto end =
        std::find_if(entry.cbegin(), entry.cend(), [](QChar c) { return c == u'@' || c == u'/'; });
    const QString busName = entry.first(end - entry.cbegin());
    return busName == m_serviceName || busName == m_connection.baseService();
}

void StatusNotifierItem::registerWithWatcher()
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(watcherService), watcherPath, QString::fromLatin1(watcherService),
        QStringLiteral("RegisterStatusNotifierItem"));
    // By object path: GNOME's AppIndicator extension sometimes fails to set up an item that
    // registers by bus name ("Argument two may not be null") and drops it.
    call << itemPath;
    // Without waiting: when no watcher runs, this fails quietly and the service watcher brings
    // the registration when one starts.
    auto* pending = new QDBusPendingCallWatcher(m_connection.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this, pending] {
        pending->deleteLater();
        if (!pending->isError()) {
            m_watched = true;
            QTimer::singleShot(registrationCheckDelayMs, this,
                               &StatusNotifierItem::checkRegistration);
        }
    });
}

void StatusNotifierItem::checkRegistration()
{
    QDBusMessage get = QDBusMessage::createMethodCall(
        QString::fromLatin1(watcherService), watcherPath,
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QString::fromLatin1(watcherService) << QStringLiteral("RegisteredStatusNotifierItems");
    auto* pending = new QDBusPendingCallWatcher(m_connection.asyncCall(get), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this, pending] {
        pending->deleteLater();
        const QDBusMessage reply = pending->reply();
        // A watcher that does not list its items cannot be checked; trust its answer.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            return;
        }
        const QStringList entries =
            reply.arguments().front().value<QDBusVariant>().variant().toStringList();
        for (const QString& entry : entries) {
            if (isOurEntry(entry)) {
                return;
            }
        }
        if (m_registrationRetries < maximumRegistrationRetries) {
            ++m_registrationRetries;
            registerWithWatcher();
        }
    });
}

void StatusNotifierItem::setMenu(MenuModel menu)
{
    if (m_menu) {
        m_menu->setMenu(std::move(menu));
    }
}

// As wide as the widest title of the current mode and unit, so that the panel keeps the item's
// width as digits change. It changes only with the title's form; hosts read it with the label.
void StatusNotifierItem::setTitleGuide(const std::string& widestPlainText)
{
    m_labelGuide = QByteArray::fromStdString(widestPlainText);
}

void StatusNotifierItem::setTitle(const std::vector<TitleRun>&, const std::string& plainText)
{
    const QString label = QString::fromStdString(plainText);
    if (label == m_label) {
        return;
    }
    m_label = label;
    if (m_watched) {
        sendLabelSignal();
    }
}

// The label changes every second while data flows. Qt D-Bus would hand the signal to its
// connection thread, waking it each time; libdbus writes it from this thread, on the same
// connection, so hosts see it come from the item's own bus name.
void StatusNotifierItem::sendLabelSignal()
{
    auto* connection = static_cast<DBusConnection*>(m_connection.internalPointer());
    DBusMessage* signal =
        connection ? dbus_message_new_signal(itemObjectPath, itemInterfaceName, "XAyatanaNewLabel")
                   : nullptr;
    if (!signal) {
        Q_EMIT XAyatanaNewLabel(m_label, labelGuide());
        return;
    }
    const QByteArray label = m_label.toUtf8();
    const char* labelText = label.constData();
    const char* guideText = m_labelGuide.constData();
    if (dbus_message_append_args(signal, DBUS_TYPE_STRING, &labelText, DBUS_TYPE_STRING, &guideText,
                                 DBUS_TYPE_INVALID)) {
        dbus_connection_send(connection, signal, nullptr);
    }
    dbus_message_unref(signal);
}

void StatusNotifierItem::setToolTip(const std::string& toolTip)
{
    const QString text = QString::fromStdString(toolTip);
    if (text == m_toolTip) {
        return;
    }
    m_toolTip = text;
    // A host that shows the tooltip reads it again after this signal; one that never reads it
    // (the label hosts) has no copy to refresh, so is not told again until it reads.
    if (m_watched && m_toolTipRead) {
        m_toolTipRead = false;
        Q_EMIT NewToolTip();
    }
}

QString StatusNotifierItem::iconName() const
{
    // Hosts prefer a name they find over the pixmaps. Without an installed icon, a generic name
    // for those that show nothing without one (the Ayatana indicator services).
    return QString::fromStdString(InstalledIcon::current(InstalledIcon::Kind::symbolic).name);
}

QString StatusNotifierItem::iconThemePath() const
{
    const auto& directory = InstalledIcon::current(InstalledIcon::Kind::symbolic).themeDirectory;
    return directory ? QString::fromStdString(directory->string()) : QString();
}

StatusNotifierPixmapList StatusNotifierItem::iconPixmap() const
{
    static const StatusNotifierPixmapList pixmaps = logoPixmaps();
    return pixmaps;
}

StatusNotifierToolTip StatusNotifierItem::toolTip() const
{
    m_toolTipRead = true;
    const qsizetype lineBreak = m_toolTip.indexOf(QLatin1Char('\n'));
    if (lineBreak < 0) {
        return StatusNotifierToolTip{iconName(), {}, m_toolTip, {}};
    }
    return StatusNotifierToolTip{
        iconName(), {}, m_toolTip.left(lineBreak), m_toolTip.mid(lineBreak + 1)};
}

QDBusObjectPath StatusNotifierItem::menu() const
{
    return QDBusObjectPath(menuPath);
}

QString StatusNotifierItem::labelGuide() const
{
    return QString::fromUtf8(m_labelGuide);
}

// The item is only a menu. Hosts that honour ItemIsMenu open it themselves; the others (KDE
// Plasma) call Activate on a left click and open the menu when it fails, as they do for the
// items of libayatana-appindicator. A successful empty answer would make the click do nothing.
void StatusNotifierItem::refuseActivation()
{
    if (calledFromDBus()) {
        sendErrorReply(QDBusError::NotSupported,
                       QStringLiteral("Nimbrel's item is a menu; open it instead"));
    }
}

void StatusNotifierItem::Activate(int, int)
{
    refuseActivation();
}

void StatusNotifierItem::SecondaryActivate(int, int)
{
    refuseActivation();
}

void StatusNotifierItem::ContextMenu(int, int) {}
void StatusNotifierItem::Scroll(int, const QString&) {}

} // namespace nimbrel
