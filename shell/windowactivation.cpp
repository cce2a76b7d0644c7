#include "shell/windowactivation.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>

#if QT_CONFIG(xcb)
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#endif

#include <cstring>

namespace kzw {

namespace {

#if QT_CONFIG(xcb)

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    const auto cookie = xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t result = reply ? reply->atom : XCB_ATOM_NONE;
    free(reply);
    return result;
}

xcb_window_t rootOf(xcb_connection_t* connection, xcb_window_t window) {
    xcb_query_tree_reply_t* tree =
        xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
    const xcb_window_t root = tree ? tree->root : XCB_WINDOW_NONE;
    free(tree);
    return root;
}

// Tells the desktop, in the startup-notification protocol, that the start with `id` is done (the
// later start ended without a window of its own): the message goes to the root window in pieces of
// 20 bytes, the first typed _NET_STARTUP_INFO_BEGIN.
void completeStartup(xcb_connection_t* connection, xcb_window_t window, xcb_window_t root,
                     const QByteArray& id) {
    const QByteArray message = "remove: ID=\"" + id + "\"" + '\0';
    const xcb_atom_t begin = atom(connection, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = atom(connection, "_NET_STARTUP_INFO");
    for (qsizetype offset = 0; offset < message.size(); offset += 20) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = window;
        event.type = offset == 0 ? begin : more;
        std::memcpy(event.data.data8, message.constData() + offset,
                    size_t(qMin<qsizetype>(20, message.size() - offset)));
        xcb_send_event(connection, 0, root, XCB_EVENT_MASK_PROPERTY_CHANGE,
                       reinterpret_cast<const char*>(&event));
    }
}

// Gives the top-level window the later start's startup id, asks the window manager to activate it
// as of the start's launch time, and completes the start's notification.
void handOverStartupId(QWidget& window, const QByteArray& id) {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !window.windowHandle())
        return;
    xcb_connection_t* connection = x11->connection();
    const auto native = xcb_window_t(window.winId());
    const xcb_window_t root = rootOf(connection, native);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, native, atom(connection, "_NET_STARTUP_ID"),
                        atom(connection, "UTF8_STRING"), 8, uint32_t(id.size()), id.constData());
    if (const quint32 time = startupTime(id)) {
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, native, atom(connection, "_NET_WM_USER_TIME"),
                            XCB_ATOM_CARDINAL, 32, 1, &time);
        xcb_client_message_event_t activate{};
        activate.response_type = XCB_CLIENT_MESSAGE;
        activate.format = 32;
        activate.window = native;
        activate.type = atom(connection, "_NET_ACTIVE_WINDOW");
        activate.data.data32[0] = 1; // a request from an application
        activate.data.data32[1] = time;
        xcb_send_event(connection, 0, root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&activate));
    }
    completeStartup(connection, native, root, id);
    xcb_flush(connection);
}

#endif

} // namespace

quint32 startupTime(const QByteArray& startupId) {
    const qsizetype at = startupId.lastIndexOf("_TIME");
    if (at < 0)
        return 0;
    bool ok = false;
    const quint32 time = startupId.mid(at + 5).toUInt(&ok);
    return ok ? time : 0;
}

void activateNow(QWidget& window) {
    window.raise();
    window.activateWindow();
}

void bringBack(QWidget& window, const QByteArray& token, const std::function<void(QWidget&)>& activate) {
    // Only the minimised state is cleared: a maximised window comes back maximised.
    if (window.isMinimized())
        window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    if (window.isHidden())
        window.show();
    QWidget* target = QApplication::activeModalWidget();
    if (!target)
        target = &window;
    if (!token.isEmpty()) {
        qputenv("XDG_ACTIVATION_TOKEN", token);
#if QT_CONFIG(xcb)
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            handOverStartupId(*target, token);
#endif
    }
    activate(*target);
    qunsetenv("XDG_ACTIVATION_TOKEN");
}

} // namespace kzw
