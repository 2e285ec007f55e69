// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "StatusNotifierItem.h"

#include "CompactTitleIcon.h"
#include "IconFiles.h"
#include "LibDBusSignal.h"
#include "PopupMenu.h"
#include "base/FileContents.h"
#include "base/InstalledIcon.h"
#include "menubar/AppIcon.h"

#include <algorithm>

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <QThread>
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
// The sizes icon-only hosts draw at; each picks the one nearest its slot.
constexpr int iconSizes[] = {16, 22, 24, 32, 48, 64};

StatusNotifierPixmap toPixmap(const QImage& source)
{
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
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
    return pixmap;
}

std::vector<QImage> logoImages()
{
    std::vector<QImage> images;
    const QImage logo = AppIcon::image();
    if (logo.isNull()) {
        return images;
    }
    for (const int size : iconSizes) {
        images.push_back(logo.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    return images;
}

std::vector<QImage> paintedImages(const std::vector<CompactLine>& lines, const IconGraph& graph)
{
    // Lines without a colour of their own take the desktop's text colour; the outline keeps
    // them legible on a panel of any colour.
    const QColor text = QGuiApplication::palette().color(QPalette::WindowText);
    std::vector<QImage> images;
    for (const int size : iconSizes) {
        images.push_back(CompactTitleIcon::paint(lines, text, QSize(size, size), graph));
    }
    return images;
}

StatusNotifierPixmapList toPixmaps(const std::vector<QImage>& images)
{
    StatusNotifierPixmapList pixmaps;
    for (const QImage& image : images) {
        pixmaps.append(toPixmap(image));
    }
    return pixmaps;
}

const QString logoFile = QStringLiteral("nimbrel-logo");

// The program file of a process: the first word of its command line, as it was started.
QString programOf(uint pid)
{
    const auto commandLine = FileContents::read("/proc/" + std::to_string(pid) + "/cmdline");
    // The words end with NULs.
    return commandLine.ok() ? QString::fromLocal8Bit(commandLine.bytes.c_str()) : QString();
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

StatusNotifierItem::StatusNotifierItem(QDBusConnection connection,
                                       std::chrono::milliseconds registrationCheckDelay)
    : m_connection(std::move(connection)),
      m_serviceName(QStringLiteral("org.kde.StatusNotifierItem-%1-1")
                        .arg(QCoreApplication::applicationPid())),
      m_registrationCheckDelay(registrationCheckDelay)
{
    registerItemTypes();
    if (!m_connection.isConnected()) {
        return;
    }
    m_menu = std::make_unique<DBusMenuExporter>(m_connection, menuPath);
    m_menu->setLayoutReadHandler([this] { Q_EMIT menuRead(); });
    m_export = new StatusNotifierItemExport(this, QDBusObjectPath(menuPath),
                                            [this](QPoint at) { openOwnMenu(at); });
    publish();
    m_exported = m_menu->isExported() &&
                 m_connection.registerObject(itemPath, m_export,
                                             QDBusConnection::ExportAllSlots |
                                                 QDBusConnection::ExportAllSignals |
                                                 QDBusConnection::ExportAllProperties);
    // Once registered, with the signal relay Qt D-Bus gives it as a child: to the connection's
    // thread, where the bus interface lives.
    if (const QObject* bus = m_connection.interface()) {
        m_export->moveToThread(bus->thread());
    }
    m_exported = m_exported && m_connection.registerService(m_serviceName);
    if (!m_exported) {
        return;
    }
    // Every change of owner, a replacement without a gap included (a panel started with
    // --replace takes the name over directly).
    m_watcherWatcher = new QDBusServiceWatcher(QString::fromLatin1(watcherService), m_connection,
                                               QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_watcherWatcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                if (newOwner.isEmpty()) {
                    m_watched = false;
                    m_listed = false;
                    return;
                }
                findHostAndRegister(newOwner);
            });
    // A host that comes to an existing watcher may not know items registered before it. QtDBus
    // takes a D-Bus signal only by the name of a slot.
    m_connection.connect(
        QString::fromLatin1(watcherService), watcherPath, QString::fromLatin1(watcherService),
        QStringLiteral("StatusNotifierHostRegistered"), this, SLOT(registerAfresh()));
    // Without waiting: when no watcher runs, the service watcher brings the registration once
    // one starts.
    QDBusMessage owner = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetNameOwner"));
    owner << QString::fromLatin1(watcherService);
    auto* pending = new QDBusPendingCallWatcher(m_connection.asyncCall(owner), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this, pending] {
        pending->deleteLater();
        const QDBusMessage reply = pending->reply();
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            findHostAndRegister(reply.arguments().front().toString());
        }
    });
}

StatusNotifierItem::~StatusNotifierItem()
{
    if (m_exported) {
        // Leaving the bus name tells the watcher, and so the panel, that the item is gone.
        m_connection.unregisterService(m_serviceName);
        m_connection.unregisterObject(itemPath);
    }
    if (m_export) {
        m_export->detach();
        // Brought back first: Qt D-Bus waits on its own thread for a registered object's end,
        // so that thread cannot be the one to end it.
        if (QThread* here = thread(); m_export->thread() != here) {
            QMetaObject::invokeMethod(
                m_export, [object = m_export, here] { object->moveToThread(here); },
                Qt::BlockingQueuedConnection);
        }
        delete m_export;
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

void StatusNotifierItem::findHostAndRegister(const QString& watcherOwner)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixProcessID"));
    call << watcherOwner;
    auto* pending = new QDBusPendingCallWatcher(m_connection.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this, pending] {
        pending->deleteLater();
        const QDBusMessage reply = pending->reply();
        // A watcher in another process namespace, or one that left meanwhile, is taken as a host
        // of the common kind.
        const QString program =
            reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
                ? programOf(reply.arguments().front().toUInt())
                : QString();
        setHost(PanelHost::ofProgram(program.toStdString()));
        registerAfresh();
    });
}

void StatusNotifierItem::registerWithWatcher()
{
    if (m_xappIconShown && m_host.bridgesToXAppApplets) {
        return;
    }
    // The watcher's host reads the icon as soon as the item registers, and the label once it
    // lists the item.
    paintIfUnpainted();
    if (m_listed) {
        m_listed = false;
        publish();
    }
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
            Q_EMIT takenByWatcher();
            // A title that came while the registration was on its way.
            if (paintIfUnpainted()) {
                sendIconSignal();
            }
            QTimer::singleShot(m_registrationCheckDelay, this,
                               &StatusNotifierItem::checkRegistration);
        }
    });
}

void StatusNotifierItem::registerAfresh()
{
    m_registrationRetries = 0;
    registerWithWatcher();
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
            showLabelToTheHost();
            return;
        }
        const QStringList entries =
            reply.arguments().front().value<QDBusVariant>().variant().toStringList();
        for (const QString& entry : entries) {
            if (isOurEntry(entry)) {
                showLabelToTheHost();
                return;
            }
        }
        if (m_registrationRetries < maximumRegistrationRetries) {
            ++m_registrationRetries;
            registerWithWatcher();
        } else {
            showLabelToTheHost();
        }
    });
}

void StatusNotifierItem::showLabelToTheHost()
{
    if (m_listed) {
        return;
    }
    m_listed = true;
    publish();
    if (!label().isEmpty()) {
        sendLabelSignal();
    }
}

void StatusNotifierItem::setMenu(MenuModel menu)
{
    m_popupMenu.reset();
    m_menuModel = menu;
    if (m_menu) {
        m_menu->setMenu(std::move(menu));
    }
    publish();
}

// As wide as the widest title of the current mode and unit, so that the panel keeps the item's
// width as digits change. It changes only with the title's form; hosts read it with the label.
void StatusNotifierItem::setTitleGuide(const std::string& widestPlainText)
{
    m_labelGuide = QByteArray::fromStdString(widestPlainText);
    publish();
}

void StatusNotifierItem::setTitle(const std::vector<TitleRun>& runs, const std::string& plainText)
{
    // Shortened only while the speed is painted: a change to painting shows the logo until the
    // next title, a second later at most. The compact text changes far less often than the
    // title: "1.51 KB/s" and "1.53 KB/s" are both "1.5K".
    if (shownPresentation() != PanelPresentation::speedInIcon) {
        m_lines.reset();
    } else if (auto lines = CompactTitle::lines(runs);
               lines != m_lines || m_iconGraph != m_paintedGraph) {
        m_lines = std::move(lines);
        paintedIconChanged();
    }
    const QString label = QString::fromStdString(plainText);
    if (label == m_label) {
        return;
    }
    m_label = label;
    if (shownPresentation() == PanelPresentation::speedAsText) {
        publish();
        if (m_listed) {
            sendLabelSignal();
        }
    }
}

PanelPresentation StatusNotifierItem::shownPresentation() const
{
    if (m_presentation != PanelPresentation::automatic) {
        return m_presentation;
    }
    return m_host.drawsLabels ? PanelPresentation::speedAsText : PanelPresentation::speedInIcon;
}

bool StatusNotifierItem::paintsSpeed() const
{
    return shownPresentation() == PanelPresentation::speedInIcon && m_lines.has_value();
}

void StatusNotifierItem::setPresentation(PanelPresentation presentation)
{
    if (presentation != m_presentation) {
        changeAppearance([&] { m_presentation = presentation; });
    }
}

void StatusNotifierItem::setHost(PanelHost host)
{
    if (host != m_host) {
        changeAppearance([&] { m_host = host; });
    }
}

void StatusNotifierItem::changeAppearance(const std::function<void()>& change)
{
    const bool labelWasShown = shownPresentation() == PanelPresentation::speedAsText;
    const bool wasPainting = paintsSpeed();
    const QString iconBefore = iconName();
    change();
    if (paintsSpeed()) {
        paintedIconChanged();
    } else {
        m_paintedPixmaps.clear();
        publish();
        if (!m_paintedName.isEmpty()) {
            if (m_iconFiles) {
                m_iconFiles->remove(m_paintedName);
            }
            m_paintedName.clear();
        }
        if (m_watched && (wasPainting || iconName() != iconBefore)) {
            sendIconSignal();
        }
    }
    const bool labelShown = shownPresentation() == PanelPresentation::speedAsText;
    if (m_listed && labelShown != labelWasShown) {
        sendLabelSignal();
    }
}

// Painted here, before hosts are told: they read the icon back on the connection's thread,
// which does not paint. Without a watcher nobody reads it, and it is painted only when the item
// registers.
void StatusNotifierItem::paintedIconChanged()
{
    m_paintedPixmaps.clear();
    if (m_watched) {
        paint();
    }
    publish();
    if (m_watched) {
        sendIconSignal();
    }
}

bool StatusNotifierItem::paintIfUnpainted()
{
    if (!paintsSpeed() || !m_paintedPixmaps.isEmpty()) {
        return false;
    }
    paint();
    publish();
    return true;
}

void StatusNotifierItem::paint()
{
    if (!m_lines) {
        return;
    }
    m_paintedGraph = m_iconGraph;
    const std::vector<QImage> images = paintedImages(*m_lines, m_paintedGraph);
    m_paintedPixmaps = toPixmaps(images);
    if (m_host.needsIconName) {
        if (QString name =
                iconFiles()->replace(m_paintedName, QStringLiteral("nimbrel-speed-"), images);
            !name.isEmpty()) {
            m_paintedName = std::move(name);
        }
    }
}

void StatusNotifierItem::publish()
{
    if (!m_export) {
        return;
    }
    m_export->publish({.iconName = iconName(),
                       .iconThemePath = iconThemePath(),
                       .iconPixmap = iconPixmap(),
                       .toolTip = toolTip(),
                       .label = m_listed ? label() : QString(),
                       .labelGuide = QString::fromUtf8(m_labelGuide),
                       .activateOpensMenu = m_host.leavesTheMenuToTheItem && m_menuModel});
}

void StatusNotifierItem::openOwnMenu(QPoint at)
{
    if (!m_menuModel) {
        return;
    }
    // Made on the first such click: most hosts open the menu themselves.
    if (!m_popupMenu) {
        m_popupMenu = PopupMenu::make(*m_menuModel, this);
    }
    if (!m_popupMenu->isVisible()) {
        m_popupMenu->popup(at);
    }
}

IconFiles* StatusNotifierItem::iconFiles() const
{
    if (!m_iconFiles) {
        m_iconFiles = std::make_unique<IconFiles>(QStringLiteral("icons"));
    }
    return m_iconFiles.get();
}

QString StatusNotifierItem::iconFilesFolder() const
{
    return m_iconFiles ? m_iconFiles->folder() : QString();
}

QString StatusNotifierItem::logoFileName() const
{
    if (!m_logoWritten) {
        m_logoWritten = iconFiles()->write(logoFile, logoImages());
    }
    return m_logoWritten ? logoFile : QString();
}

QString StatusNotifierItem::symbolicFileName() const
{
    const QString name = QString::fromLatin1(InstalledIcon::symbolicName);
    if (!m_symbolicWritten) {
        QFile svg(QStringLiteral(":/nimbrel/AppLogo-symbolic.svg"));
        m_symbolicWritten =
            svg.open(QIODevice::ReadOnly) && iconFiles()->writeScalable(name, svg.readAll());
    }
    return m_symbolicWritten ? name : QString();
}

bool StatusNotifierItem::isOwnFile(const QString& name) const
{
    return !name.isEmpty() &&
           (name == m_paintedName || name == logoFile ||
            (m_symbolicWritten && name == QLatin1String(InstalledIcon::symbolicName)));
}

// The label and the painted icon change every second while data flows. Qt D-Bus would hand
// each signal to its connection thread, waking it each time; libdbus writes it from this
// thread, on the same connection, so hosts see it come from the item's own bus name. Where it
// cannot, Qt D-Bus sends it, from the object's own thread, the only one it relays signals from.
bool StatusNotifierItem::sendSignal(const char* member, std::initializer_list<const char*> texts)
{
    return LibDBusSignal::send(
        m_connection, itemObjectPath, itemInterfaceName, member, [&](DBusMessageIter* arguments) {
            return std::all_of(texts.begin(), texts.end(), [&](const char* text) {
                return LibDBusSignal::appendText(arguments, text);
            });
        });
}

void StatusNotifierItem::sendLabelSignal()
{
    const QByteArray label = this->label().toUtf8();
    if (!sendSignal("XAyatanaNewLabel", {label.constData(), m_labelGuide.constData()})) {
        QMetaObject::invokeMethod(
            m_export,
            [object = m_export, text = this->label(), guide = QString::fromUtf8(m_labelGuide)] {
                Q_EMIT object->XAyatanaNewLabel(text, guide);
            },
            Qt::QueuedConnection);
    }
}

void StatusNotifierItem::sendIconSignal()
{
    if (!sendSignal("NewIcon", {})) {
        QMetaObject::invokeMethod(
            m_export, [object = m_export] { Q_EMIT object->NewIcon(); }, Qt::QueuedConnection);
    }
}

void StatusNotifierItem::setToolTip(const std::string& toolTip)
{
    const QString text = QString::fromStdString(toolTip);
    if (text == m_toolTip) {
        return;
    }
    m_toolTip = text;
    publish();
    // A host that shows the tooltip reads it again after this signal; one that never reads it
    // (the label hosts) has no copy to refresh, so is not told again until it reads.
    if (m_watched && m_export->takeToolTipRead() && !sendSignal("NewToolTip", {})) {
        QMetaObject::invokeMethod(
            m_export, [object = m_export] { Q_EMIT object->NewToolTip(); }, Qt::QueuedConnection);
    }
}

// Hosts prefer a name they find over the pixmaps.
// - The painted speed: pixmaps, and a file of its own for hosts that load icons by name.
// - On panels that tint symbolic icons: the monochrome icon, installed or as a file of its own
//   (a generic name only when that cannot be written).
// - Elsewhere the coloured logo: installed by name, else as pixmaps, or as a file for hosts that
//   load icons by name.
QString StatusNotifierItem::iconName() const
{
    if (paintsSpeed()) {
        return m_host.needsIconName ? m_paintedName : QString();
    }
    if (m_host.tintsSymbolicIcons) {
        const InstalledIcon& symbolic = InstalledIcon::current(InstalledIcon::Kind::symbolic);
        if (symbolic.name != InstalledIcon::genericName) {
            return QString::fromStdString(symbolic.name);
        }
        const QString file = symbolicFileName();
        return file.isEmpty() ? QString::fromLatin1(InstalledIcon::genericName) : file;
    }
    const InstalledIcon& logo = InstalledIcon::current(InstalledIcon::Kind::application);
    if (logo.name != InstalledIcon::genericName) {
        return QString::fromStdString(logo.name);
    }
    return m_host.needsIconName ? logoFileName() : QString();
}

QString StatusNotifierItem::iconThemePath() const
{
    if (isOwnFile(iconName())) {
        return iconFilesFolder();
    }
    const auto kind = m_host.tintsSymbolicIcons ? InstalledIcon::Kind::symbolic
                                                : InstalledIcon::Kind::application;
    const auto& directory = InstalledIcon::current(kind).themeDirectory;
    return directory ? QString::fromStdString(directory->string()) : QString();
}

StatusNotifierPixmapList StatusNotifierItem::iconPixmap() const
{
    if (paintsSpeed()) {
        return m_paintedPixmaps;
    }
    static const StatusNotifierPixmapList logo = toPixmaps(logoImages());
    return logo;
}

QString StatusNotifierItem::label() const
{
    return shownPresentation() == PanelPresentation::speedAsText ? m_label : QString();
}

StatusNotifierToolTip StatusNotifierItem::toolTip() const
{
    const qsizetype lineBreak = m_toolTip.indexOf(QLatin1Char('\n'));
    if (lineBreak < 0) {
        return StatusNotifierToolTip{iconName(), {}, m_toolTip, {}};
    }
    return StatusNotifierToolTip{
        iconName(), {}, m_toolTip.left(lineBreak), m_toolTip.mid(lineBreak + 1)};
}

} // namespace nimbrel
