// The NetworkManager layer against a private D-Bus daemon with a fake NetworkManager on it.
#include "net/networkmanagerlayer.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>

using namespace kzw::net;

// Answers the two members the layer uses: the State property and Enable(bool).
class FakeNetworkManager : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.NetworkManager")
    Q_PROPERTY(uint State READ state)
public:
    uint stateValue = 70;
    QList<bool> enableCalls;
    QList<bool> interactive;
    bool refuse = false;

    uint state() const { return stateValue; }

public slots:
    void Enable(bool enable) {
        enableCalls << enable;
        interactive << message().isInteractiveAuthorizationAllowed();
        if (refuse)
            sendErrorReply(QStringLiteral("org.freedesktop.NetworkManager.PermissionDenied"), QStringLiteral("no"));
    }
};

class TestNetworkManagerLayer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address"),
                        QStringLiteral("--address=unix:path=%1/bus").arg(m_dir.path())});
        if (!m_daemon.waitForStarted(5000))
            QSKIP("dbus-daemon is not installed");
        QVERIFY(m_daemon.waitForReadyRead(5000));
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        QVERIFY(!m_address.isEmpty());

        QDBusConnection service = QDBusConnection::connectToBus(m_address, QStringLiteral("fake-nm"));
        QVERIFY(service.isConnected());
        QVERIFY(service.registerService(QStringLiteral("org.freedesktop.NetworkManager")));
        QVERIFY(service.registerObject(QStringLiteral("/org/freedesktop/NetworkManager"), &m_fake,
                                       QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties));
        // The fake answers from this thread: let the layer's blocking calls run on another one.
    }
    void cleanupTestCase() {
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-nm"));
        m_daemon.kill();
        m_daemon.waitForFinished();
    }

    void connectedStates_data() {
        QTest::addColumn<uint>("state");
        QTest::addColumn<int>("answer");
        QTest::newRow("global") << 70u << 1;
        QTest::newRow("site") << 60u << 1;
        QTest::newRow("local") << 50u << 1;
        QTest::newRow("connecting") << 40u << 0;
        QTest::newRow("disconnected") << 20u << 0;
        QTest::newRow("asleep") << 10u << 0;
    }
    void connectedStates() {
        QFETCH(uint, state);
        QFETCH(int, answer);
        m_fake.stateValue = state;
        QCOMPARE(callInThread([](NetworkManagerLayer& layer) { return layer.getConnectedState(); }), answer);
    }

    void dialAndHangUp() {
        m_fake.enableCalls.clear();
        m_fake.interactive.clear();
        QCOMPARE(callInThread([](NetworkManagerLayer& l) { return l.autodial(ConnectionLayer::ForceUnattended); }), 1);
        QCOMPARE(callInThread([](NetworkManagerLayer& l) { return l.autodial(ConnectionLayer::ForceOnline); }), 1);
        QCOMPARE(callInThread([](NetworkManagerLayer& l) { return l.autodialHangup(); }), 1);
        QCOMPARE(m_fake.enableCalls, (QList<bool>{true, true, false}));
        // Only a dial that may prompt allows NetworkManager to ask the user.
        QCOMPARE(m_fake.interactive, (QList<bool>{false, true, false}));
    }

    void refusedDialAnswersZero() {
        m_fake.refuse = true;
        QCOMPARE(callInThread([](NetworkManagerLayer& l) { return l.autodial(ConnectionLayer::ForceUnattended); }), 0);
        m_fake.refuse = false;
    }

    void unreachableServiceAnswersMinusOne() {
        int answers[3] = {};
        std::thread worker([&] {
            // A bus on which nobody owns the NetworkManager name.
            QTemporaryDir other;
            QProcess daemon;
            daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                         QStringLiteral("--print-address"),
                                                         QStringLiteral("--address=unix:path=%1/bus").arg(other.path())});
            daemon.waitForReadyRead(5000);
            const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
            NetworkManagerLayer layer(QDBusConnection::connectToBus(address, QStringLiteral("empty-bus")));
            answers[0] = layer.getConnectedState();
            answers[1] = layer.autodial(ConnectionLayer::ForceUnattended);
            answers[2] = layer.autodialHangup();
            QDBusConnection::disconnectFromBus(QStringLiteral("empty-bus"));
            daemon.kill();
            daemon.waitForFinished();
        });
        worker.join();
        QCOMPARE(answers[0], -1);
        QCOMPARE(answers[1], -1);
        QCOMPARE(answers[2], -1);
    }

    void noBusAnswersMinusOne() {
        NetworkManagerLayer layer(QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                                                QStringLiteral("missing-bus")));
        QCOMPARE(layer.getConnectedState(), -1);
        QCOMPARE(layer.autodial(ConnectionLayer::ForceOnline), -1);
        QCOMPARE(layer.autodialHangup(), -1);
    }

private:
    // The layer blocks until the reply comes; the fake replies from the main thread's event loop.
    template <typename Call>
    int callInThread(Call call) {
        int result = -2;
        std::atomic<bool> done = false;
        std::thread worker([&] {
            const QString name = QStringLiteral("layer-%1").arg(++m_connections);
            {
                NetworkManagerLayer layer(QDBusConnection::connectToBus(m_address, name));
                result = call(layer);
            }
            QDBusConnection::disconnectFromBus(name);
            done = true;
        });
        QElapsedTimer waited;
        waited.start();
        while (!done.load() && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        worker.join();
        return result;
    }

    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
    FakeNetworkManager m_fake;
    int m_connections = 0;
};

QTEST_GUILESS_MAIN(TestNetworkManagerLayer)
#include "tst_networkmanagerlayer.moc"
