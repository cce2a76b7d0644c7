// Bringing the window back at a later start's request: the activation token reaches the platform
// right before the activation and is gone after it; on X11 the window takes the start's id and time
// and the start's notification is completed.
#include "shell/windowactivation.h"

#include <QGuiApplication>
#include <QWidget>
#include <QtTest>

#include <xcb/xcb.h>

#include <cstring>

using namespace kzw;

namespace {

// A connection of the test's own to the X server, reading what the window and the root window get.
class X11Watcher {
public:
    // Listens as the window manager would: for the startup messages and the activation requests
    // sent to the root window. (With no window manager running, it takes that place.)
    X11Watcher() {
        m_connection = xcb_connect(nullptr, nullptr);
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_connection);
    }
    ~X11Watcher() { xcb_disconnect(m_connection); }

    xcb_atom_t atom(const char* name) {
        auto* reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t result = reply->atom;
        free(reply);
        return result;
    }
    QByteArray property(xcb_window_t window, const char* name) {
        auto* reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, atom(name), XCB_ATOM_ANY, 0, 256),
            nullptr);
        const QByteArray value(static_cast<const char*>(xcb_get_property_value(reply)),
                               xcb_get_property_value_length(reply));
        free(reply);
        return value;
    }
    // The startup-notification messages that reached the root window so far, each put together.
    QList<QByteArray> startupMessages() {
        read();
        QList<QByteArray> whole;
        for (const QByteArray& pieces : m_pieces)
            whole.append(pieces.left(pieces.indexOf('\0')));
        return whole;
    }
    // The activation requests so far: window, source and time of each.
    QList<QList<quint32>> activations() {
        read();
        return m_activations;
    }

private:
    void read() {
        const xcb_atom_t begin = atom("_NET_STARTUP_INFO_BEGIN");
        const xcb_atom_t more = atom("_NET_STARTUP_INFO");
        const xcb_atom_t active = atom("_NET_ACTIVE_WINDOW");
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
                const QByteArray piece(reinterpret_cast<const char*>(message->data.data8), 20);
                if (message->type == begin)
                    m_pieces.append(piece);
                else if (message->type == more && !m_pieces.isEmpty())
                    m_pieces.last() += piece;
                else if (message->type == active)
                    m_activations.append({message->window, message->data.data32[0], message->data.data32[1]});
            }
            free(event);
        }
    }

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
    QList<QByteArray> m_pieces;
    QList<QList<quint32>> m_activations;
};

} // namespace

class TestActivation : public QObject {
    Q_OBJECT
private slots:
    void tokenIsHandedOverBeforeActivation_data() {
        QTest::addColumn<QByteArray>("token");
        QTest::newRow("a Wayland token") << QByteArray("2f4c-91ab");
        QTest::newRow("an X11 startup id") << QByteArray("launcher-42-host_TIME1234");
        QTest::newRow("no token") << QByteArray();
    }
    void tokenIsHandedOverBeforeActivation() {
        QFETCH(QByteArray, token);
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.showMinimized();
        QTRY_VERIFY(window.isMinimized());
        int activations = 0;
        QByteArray seen = "untouched";
        bringBack(window, token, [&](QWidget& target) {
            ++activations;
            seen = qgetenv("XDG_ACTIVATION_TOKEN");
            QCOMPARE(&target, &window);
            QVERIFY(!target.isMinimized());
            activateNow(target);
        });
        QCOMPARE(activations, 1);
        QCOMPARE(seen, token);
        QVERIFY(qEnvironmentVariableIsEmpty("XDG_ACTIVATION_TOKEN")); // nothing started later inherits it
    }

    void startupTime_data() {
        QTest::addColumn<QByteArray>("id");
        QTest::addColumn<quint32>("time");
        QTest::newRow("a launcher's id") << QByteArray("kwin-2311-host-42_TIME7654321") << 7654321u;
        QTest::newRow("no time") << QByteArray("2f4c-91ab") << 0u;
        QTest::newRow("a time that is no number") << QByteArray("x_TIMEsoon") << 0u;
    }
    void startupTime() {
        QFETCH(QByteArray, id);
        QFETCH(quint32, time);
        QCOMPARE(kzw::startupTime(id), time);
    }

    // Runs under a virtual X display (the second entry of this test).
    void x11WindowTakesTheStartupId() {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs the X11 platform (run by tst_activation_x11)");
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        X11Watcher x11;
        const QByteArray id = "launcher-42-host_TIME4242";
        bringBack(window, id);
        const auto native = xcb_window_t(window.winId());
        QTRY_COMPARE(x11.property(native, "_NET_STARTUP_ID"), id);
        // Activated as of the learner's click on the launcher, by an application (source 1).
        QTRY_VERIFY(x11.activations().contains(QList<quint32>{native, 1, 4242}));
        QTRY_COMPARE(x11.startupMessages(), QList<QByteArray>{"remove: ID=\"" + id + "\""});
    }
};

QTEST_MAIN(TestActivation)
#include "tst_activation.moc"
