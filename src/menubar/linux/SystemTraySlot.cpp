// SPDX-FileCopyrightText: 2026 Quorvane
// SPDX-License-Identifier: GPL-3.0-or-later
#include "SystemTraySlot.h"

#include "base/AppLogger.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <xcb/render.h>
#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QtEndian>
#include <QtGui/qguiapplication_platform.h>

namespace nimbrel {

namespace {

// From the freedesktop.org system tray and XEmbed protocols.
constexpr uint32_t requestDock = 0;
constexpr uint32_t xembedVersion = 0;
constexpr uint32_t xembedMapped = 1;
// What trays have long given an icon before they size it.
constexpr QSize firstSize{22, 22};

template <typename Reply>
using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply>
ReplyPointer<Reply> owned(Reply* reply)
{
    return ReplyPointer<Reply>(reply, &std::free);
}

xcb_screen_t* screenOf(xcb_connection_t* connection, int number)
{
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (; screens.rem > 0; --number, xcb_screen_next(&screens)) {
        if (number == 0) {
            return screens.data;
        }
    }
    return nullptr;
}

// The depth of `visual` on `screen`; 0 when the screen has no such visual.
uint8_t depthOf(xcb_screen_t* screen, xcb_visualid_t visual)
{
    for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem > 0;
         xcb_depth_next(&depths)) {
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem > 0;
             xcb_visualtype_next(&visuals)) {
            if (visuals.data->visual_id == visual) {
                return depths.data->depth;
            }
        }
    }
    return 0;
}

// The RENDER formats an image of ours and a window in `visual` are drawn with.
struct PictureFormats {
    xcb_render_pictformat_t image = XCB_NONE;
    xcb_render_pictformat_t window = XCB_NONE;
};

PictureFormats pictureFormats(xcb_connection_t* connection, xcb_visualid_t visual)
{
    PictureFormats found;
    const auto reply = owned(xcb_render_query_pict_formats_reply(
        connection, xcb_render_query_pict_formats(connection), nullptr));
    if (!reply) {
        return found;
    }
    // QImage's premultiplied ARGB32: one 32-bit word a pixel, alpha in its top byte.
    for (auto formats = xcb_render_query_pict_formats_formats_iterator(reply.get());
         formats.rem > 0; xcb_render_pictforminfo_next(&formats)) {
        const xcb_render_pictforminfo_t& format = *formats.data;
        const xcb_render_directformat_t& direct = format.direct;
        if (format.type == XCB_RENDER_PICT_TYPE_DIRECT && format.depth == 32 &&
            direct.alpha_shift == 24 && direct.alpha_mask == 0xff && direct.red_shift == 16 &&
            direct.red_mask == 0xff && direct.green_shift == 8 && direct.green_mask == 0xff &&
            direct.blue_shift == 0 && direct.blue_mask == 0xff) {
            found.image = format.id;
        }
    }
    for (auto screens = xcb_render_query_pict_formats_screens_iterator(reply.get());
         screens.rem > 0; xcb_render_pictscreen_next(&screens)) {
        for (auto depths = xcb_render_pictscreen_depths_iterator(screens.data); depths.rem > 0;
             xcb_render_pictdepth_next(&depths)) {
            for (auto visuals = xcb_render_pictdepth_visuals_iterator(depths.data); visuals.rem > 0;
                 xcb_render_pictvisual_next(&visuals)) {
                if (visuals.data->visual == visual) {
                    found.window = visuals.data->format;
                }
            }
        }
    }
    return found;
}

// The size the icon asks the tray for, as its smallest: trays built on GtkSocket give it that.
void askForSize(xcb_connection_t* connection, xcb_window_t window)
{
    constexpr uint32_t programSize = 1U << 3U;
    constexpr uint32_t minimumSize = 1U << 4U;
    std::array<uint32_t, 18> hints{};
    hints[0] = programSize | minimumSize;
    hints[3] = hints[5] = static_cast<uint32_t>(firstSize.width());
    hints[4] = hints[6] = static_cast<uint32_t>(firstSize.height());
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS,
                        XCB_ATOM_WM_SIZE_HINTS, 32, hints.size(), hints.data());
}

} // namespace

struct SystemTraySlot::Atoms {
    xcb_screen_t* screen = nullptr;
    xcb_atom_t selection = XCB_NONE; // _NET_SYSTEM_TRAY_S<screen>, owned by the running tray
    xcb_atom_t opcode = XCB_NONE;
    xcb_atom_t manager = XCB_NONE;
    xcb_atom_t visual = XCB_NONE;
    xcb_atom_t xembedInfo = XCB_NONE;
    xcb_atom_t windowName = XCB_NONE;
    xcb_atom_t utf8String = XCB_NONE;
};

// One docked window and what is drawn into it. The image is copied into a pixmap of its own and
// composed from there over what the window shows, so an image with soft edges blends into a
// tray of any colour, with or without a compositor.
struct SystemTraySlot::Window {
    xcb_connection_t* connection;
    xcb_window_t id = XCB_NONE;
    xcb_colormap_t colormap = XCB_NONE;
    xcb_render_picture_t picture = XCB_NONE;
    xcb_render_pictformat_t imageFormat = XCB_NONE;
    QSize size = firstSize;
    // The image's copy on the X server, and the size it was made for.
    xcb_pixmap_t pixmap = XCB_NONE;
    xcb_gcontext_t gc = XCB_NONE;
    xcb_render_picture_t pixmapPicture = XCB_NONE;
    QSize pixmapSize;
    // The image the pixmap holds (its cache key), so that an exposure only composes it again.
    qint64 uploaded = 0;

    explicit Window(xcb_connection_t* c) : connection(c) {}
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    ~Window()
    {
        dropPixmap();
        if (picture != XCB_NONE) {
            xcb_render_free_picture(connection, picture);
        }
        if (id != XCB_NONE) {
            xcb_destroy_window(connection, id);
        }
        if (colormap != XCB_NONE) {
            xcb_free_colormap(connection, colormap);
        }
        xcb_flush(connection);
    }

    void dropPixmap()
    {
        if (pixmapPicture != XCB_NONE) {
            xcb_render_free_picture(connection, pixmapPicture);
            xcb_free_gc(connection, gc);
            xcb_free_pixmap(connection, pixmap);
        }
        pixmapPicture = XCB_NONE;
        pixmapSize = QSize();
        uploaded = 0;
    }

    void preparePixmap(QSize forSize)
    {
        if (pixmapSize == forSize) {
            return;
        }
        dropPixmap();
        pixmap = xcb_generate_id(connection);
        xcb_create_pixmap(connection, 32, pixmap, id, static_cast<uint16_t>(forSize.width()),
                          static_cast<uint16_t>(forSize.height()));
        gc = xcb_generate_id(connection);
        xcb_create_gc(connection, gc, pixmap, 0, nullptr);
        pixmapPicture = xcb_generate_id(connection);
        xcb_render_create_picture(connection, pixmapPicture, pixmap, imageFormat, 0, nullptr);
        pixmapSize = forSize;
    }

    // The image's pixels, in bands of rows that each fit in one request.
    void upload(const QImage& source)
    {
        QImage image = source;
        const bool serverIsBigEndian =
            xcb_get_setup(connection)->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
        if (serverIsBigEndian != (Q_BYTE_ORDER == Q_BIG_ENDIAN)) {
            for (int y = 0; y < image.height(); ++y) {
                auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
                std::transform(line, line + image.width(), line,
                               [](quint32 word) { return qbswap(word); });
            }
        }
        const uint32_t lineBytes = static_cast<uint32_t>(image.bytesPerLine());
        // In 4-byte units, less the request's own header.
        const uint32_t room = xcb_get_maximum_request_length(connection) * 4 - 32;
        const int rowsPerRequest = std::max(1, static_cast<int>(room / lineBytes));
        for (int top = 0; top < image.height(); top += rowsPerRequest) {
            const int rows = std::min(rowsPerRequest, image.height() - top);
            xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc,
                          static_cast<uint16_t>(image.width()), static_cast<uint16_t>(rows), 0,
                          static_cast<int16_t>(top), 0, 32, lineBytes * static_cast<uint32_t>(rows),
                          image.constScanLine(top));
        }
    }
};

SystemTraySlot::SystemTraySlot()
{
    const auto* x11 =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) {
        qCWarning(AppLogger::menuBar())
            << "No status-notifier watcher runs, and the display has no X11 system tray to fall "
               "back on; the panel shows no item until a watcher starts.";
        return;
    }
    m_connection = x11->connection();
    // The screen Qt connected to: the one $DISPLAY names.
    char* host = nullptr;
    int display = 0;
    int screenNumber = 0;
    if (xcb_parse_display(nullptr, &host, &display, &screenNumber)) {
        std::free(host);
    } else {
        screenNumber = 0;
    }
    auto atoms = std::make_unique<Atoms>();
    atoms->screen = screenOf(m_connection, screenNumber);
    if (!atoms->screen) {
        return;
    }
    const std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(screenNumber);
    const std::array<std::pair<const std::string, xcb_atom_t*>, 7> names{{
        {selection, &atoms->selection},
        {"_NET_SYSTEM_TRAY_OPCODE", &atoms->opcode},
        {"MANAGER", &atoms->manager},
        {"_NET_SYSTEM_TRAY_VISUAL", &atoms->visual},
        {"_XEMBED_INFO", &atoms->xembedInfo},
        {"_NET_WM_NAME", &atoms->windowName},
        {"UTF8_STRING", &atoms->utf8String},
    }};
    // All asked at once: one round trip.
    std::array<xcb_intern_atom_cookie_t, names.size()> cookies{};
    for (std::size_t i = 0; i < names.size(); ++i) {
        cookies[i] = xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(names[i].first.size()),
                                     names[i].first.data());
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto reply = owned(xcb_intern_atom_reply(m_connection, cookies[i], nullptr));
        *names[i].second = reply ? reply->atom : XCB_NONE;
    }
    m_atoms = std::move(atoms);
    // Qt's own windows take every event of the connection; ours are looked at first.
    QCoreApplication::instance()->installNativeEventFilter(this);
    dock();
    if (!m_window) {
        qCWarning(AppLogger::menuBar())
            << "No system tray is running to stand in for a status-notifier host; the panel "
               "shows no item until one starts.";
    }
}

SystemTraySlot::~SystemTraySlot()
{
    if (m_atoms && QCoreApplication::instance()) {
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }
}

void SystemTraySlot::setEvents(Events events)
{
    m_events = std::move(events);
}

QSize SystemTraySlot::size() const
{
    return m_window ? m_window->size : QSize();
}

void SystemTraySlot::show(const QImage& image)
{
    m_image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    paint();
}

void SystemTraySlot::dropWindow()
{
    if (!m_window) {
        return;
    }
    m_window.reset();
    // The pointer cannot be on a window that is gone.
    if (m_events.left) {
        m_events.left();
    }
}

void SystemTraySlot::dock()
{
    dropWindow();
    const auto owner = owned(xcb_get_selection_owner_reply(
        m_connection, xcb_get_selection_owner(m_connection, m_atoms->selection), nullptr));
    if (!owner || owner->owner == XCB_NONE) {
        return;
    }
    const xcb_window_t tray = owner->owner;

    // A tray that composes its icons names the visual (with alpha) it wants them in; the others
    // take the screen's, with the tray's background showing through.
    xcb_visualid_t visual = m_atoms->screen->root_visual;
    const auto asked = owned(xcb_get_property_reply(
        m_connection,
        xcb_get_property(m_connection, 0, tray, m_atoms->visual, XCB_ATOM_VISUALID, 0, 1),
        nullptr));
    if (asked && asked->format == 32 && xcb_get_property_value_length(asked.get()) == 4) {
        const auto id = *static_cast<const xcb_visualid_t*>(xcb_get_property_value(asked.get()));
        if (depthOf(m_atoms->screen, id) == 32) {
            visual = id;
        }
    }
    const PictureFormats formats = pictureFormats(m_connection, visual);
    if (formats.image == XCB_NONE || formats.window == XCB_NONE) {
        qCWarning(AppLogger::menuBar()) << "The X server cannot blend images (no RENDER); the "
                                           "system tray shows no item.";
        return;
    }

    auto window = std::make_unique<Window>(m_connection);
    window->imageFormat = formats.image;
    window->id = xcb_generate_id(m_connection);
    const uint32_t events = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                            XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_ENTER_WINDOW |
                            XCB_EVENT_MASK_LEAVE_WINDOW | XCB_EVENT_MASK_POINTER_MOTION;
    // Kept from the window manager's hands for the moments it is not in the tray.
    const uint32_t overrideRedirect = 1;
    const auto width = static_cast<uint16_t>(firstSize.width());
    const auto height = static_cast<uint16_t>(firstSize.height());
    if (visual == m_atoms->screen->root_visual) {
        const std::array<uint32_t, 3> values{XCB_BACK_PIXMAP_PARENT_RELATIVE, overrideRedirect,
                                             events};
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window->id, m_atoms->screen->root, 0,
                          0, width, height, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, visual,
                          XCB_CW_BACK_PIXMAP | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK,
                          values.data());
    } else {
        window->colormap = xcb_generate_id(m_connection);
        xcb_create_colormap(m_connection, XCB_COLORMAP_ALLOC_NONE, window->colormap,
                            m_atoms->screen->root, visual);
        // Cleared to nothing at all, for the tray to compose over its own background.
        const std::array<uint32_t, 5> values{0, 0, overrideRedirect, events, window->colormap};
        xcb_create_window(m_connection, 32, window->id, m_atoms->screen->root, 0, 0, width, height,
                          0, XCB_WINDOW_CLASS_INPUT_OUTPUT, visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_OVERRIDE_REDIRECT |
                              XCB_CW_EVENT_MASK | XCB_CW_COLORMAP,
                          values.data());
    }
    window->picture = xcb_generate_id(m_connection);
    xcb_render_create_picture(m_connection, window->picture, window->id, formats.window, 0,
                              nullptr);

    const std::array<uint32_t, 2> info{xembedVersion, xembedMapped};
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window->id, m_atoms->xembedInfo,
                        m_atoms->xembedInfo, 32, info.size(), info.data());
    const QByteArray name = QGuiApplication::applicationDisplayName().toUtf8();
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window->id, m_atoms->windowName,
                        m_atoms->utf8String, 8, static_cast<uint32_t>(name.size()), name.data());
    askForSize(m_connection, window->id);
    const QByteArray instance = QCoreApplication::applicationName().toUtf8();
    const QByteArray windowClass = instance + '\0' + name + '\0';
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window->id, XCB_ATOM_WM_CLASS,
                        XCB_ATOM_STRING, 8, static_cast<uint32_t>(windowClass.size()),
                        windowClass.data());

    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = tray;
    request.type = m_atoms->opcode;
    request.data.data32[0] = XCB_CURRENT_TIME;
    request.data.data32[1] = requestDock;
    request.data.data32[2] = window->id;
    xcb_send_event(m_connection, 0, tray, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&request));
    xcb_flush(m_connection);
    m_window = std::move(window);
    resized(m_window->size);
}

void SystemTraySlot::resized(QSize size)
{
    m_window->size = size;
    if (m_events.resized) {
        m_events.resized(size);
    }
}

void SystemTraySlot::paint()
{
    if (!m_window || m_image.isNull()) {
        return;
    }
    Window& window = *m_window;
    if (window.uploaded != m_image.cacheKey()) {
        window.preparePixmap(m_image.size());
        window.upload(m_image);
        window.uploaded = m_image.cacheKey();
    }
    // The tray's background (or nothing, for a tray that composes), then the image over it,
    // centred should the slot have changed size since it was drawn.
    xcb_clear_area(m_connection, 0, window.id, 0, 0, 0, 0);
    const auto x = static_cast<int16_t>((window.size.width() - m_image.width()) / 2);
    const auto y = static_cast<int16_t>((window.size.height() - m_image.height()) / 2);
    xcb_render_composite(m_connection, XCB_RENDER_PICT_OP_OVER, window.pixmapPicture, XCB_NONE,
                         window.picture, 0, 0, 0, 0, x, y, static_cast<uint16_t>(m_image.width()),
                         static_cast<uint16_t>(m_image.height()));
    xcb_flush(m_connection);
}

bool SystemTraySlot::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t") {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const uint8_t type = event->response_type & 0x7f;
    if (type == XCB_CLIENT_MESSAGE) {
        // A tray started: dock in it. Qt may want the announcement too.
        const auto* announced = reinterpret_cast<const xcb_client_message_event_t*>(event);
        if (announced->window == m_atoms->screen->root && announced->type == m_atoms->manager &&
            announced->data.data32[1] == m_atoms->selection) {
            dock();
        }
        return false;
    }
    if (!m_window) {
        return false;
    }
    const xcb_window_t window = m_window->id;
    const qreal ratio = qGuiApp->devicePixelRatio();
    const auto logical = [ratio](int16_t x, int16_t y) {
        return QPoint(qRound(x / ratio), qRound(y / ratio));
    };
    const auto hovered = [&](const auto* moved) {
        if (moved->event != window) {
            return false;
        }
        if (m_events.hovered) {
            m_events.hovered(logical(moved->root_x, moved->root_y));
        }
        return true;
    };
    switch (type) {
    case XCB_EXPOSE: {
        const auto* exposed = reinterpret_cast<const xcb_expose_event_t*>(event);
        if (exposed->window != window) {
            return false;
        }
        if (exposed->count == 0) {
            paint();
        }
        return true;
    }
    case XCB_CONFIGURE_NOTIFY: {
        const auto* configured = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
        if (configured->window != window) {
            return false;
        }
        const QSize size(configured->width, configured->height);
        if (size != m_window->size) {
            resized(size);
        }
        return true;
    }
    case XCB_REPARENT_NOTIFY: {
        // Back on the root window: the tray went away without destroying it.
        const auto* moved = reinterpret_cast<const xcb_reparent_notify_event_t*>(event);
        if (moved->window != window) {
            return false;
        }
        if (moved->parent == m_atoms->screen->root) {
            dropWindow();
            return true;
        }
        // Embedded. Mapped only now, so that trays built on GtkSocket hear of it as a request
        // (which makes them read the size the icon asks for); trays that map what they embed,
        // as _XEMBED_INFO asks, may have done so already.
        xcb_map_window(m_connection, window);
        xcb_flush(m_connection);
        return true;
    }
    case XCB_DESTROY_NOTIFY: {
        const auto* destroyed = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
        if (destroyed->window != window) {
            return false;
        }
        // Destroyed with the tray that held it.
        m_window->id = XCB_NONE;
        m_window->picture = XCB_NONE;
        dropWindow();
        return true;
    }
    case XCB_BUTTON_PRESS: {
        const auto* pressed = reinterpret_cast<const xcb_button_press_event_t*>(event);
        if (pressed->event != window) {
            return false;
        }
        // The wheel's steps come as buttons 4 to 7.
        if (pressed->detail <= 3 && m_events.pressed) {
            m_events.pressed(logical(pressed->root_x, pressed->root_y));
        }
        return true;
    }
    case XCB_ENTER_NOTIFY:
        return hovered(reinterpret_cast<const xcb_enter_notify_event_t*>(event));
    case XCB_MOTION_NOTIFY:
        return hovered(reinterpret_cast<const xcb_motion_notify_event_t*>(event));
    case XCB_LEAVE_NOTIFY: {
        const auto* left = reinterpret_cast<const xcb_leave_notify_event_t*>(event);
        if (left->event != window) {
            return false;
        }
        if (m_events.left) {
            m_events.left();
        }
        return true;
    }
    default:
        return false;
    }
}

} // namespace nimbrel
