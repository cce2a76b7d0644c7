// The NetworkManager layer against a private D-Bus daemon with a fake NetworkManager on it.
#include "net/networkmanagerlayer.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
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
            sendErrorReply(QStringLiteral("org.freedesktop.NetworkManager.PermissionDenied"),
                           QStringLiteral("no"));
    }
};

// Starts a private bus daemon with its socket in `folder`; returns its address (empty on failure).
QString startBus(QProcess& daemon, const QString& folder) {
    daemon.start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address"),
                  QStringLiteral("--address=unix:path=%1/bus").arg(folder)});
    if (!daemon.waitForStarted(5000) || !daemon.waitForReadyRead(5000))
        return QString();
    return QString::fromUtf8(daemon.readLine()).trimmed();
}

class TestNetworkManagerLayer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_address = startBus(m_daemon, m_dir.path());
        if (m_daemon.state() != QProcess::Running)
            QSKIP("dbus-daemon is not installed");
        QVERIFY(!m_address.isEmpty());

        QDBusConnection service = QDBusConnection::connectToBus(m_address, QStringLiteral("fake-nm"));
        QVERIFY(service.isConnected());
        QVERIFY(service.registerService(QStringLiteral("org.freedesktop.NetworkManager")));
        QVERIFY(
            service.registerObject(QStringLiteral("/org/freedesktop/NetworkManager"), &m_fake,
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
        // NetworkManager does not know: the machine may be online through an interface it does not
        // manage, so it counts like an absent service.
        QTest::newRow("unknown") << 0u << -1;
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
        QCOMPARE(
            callInThread([](NetworkManagerLayer& l) { return l.autodial(ConnectionLayer::ForceUnattended); }),
            1);
        QCOMPARE(
            callInThread([](NetworkManagerLayer& l) { return l.autodial(ConnectionLayer::ForceOnline); }), 1);
        QCOMPARE(callInThread([](NetworkManagerLayer& l) { return l.autodialHangup(); }), 1);
        QCOMPARE(m_fake.enableCalls, (QList<bool>{true, true, false}));
        // Only a dial that may prompt allows NetworkManager to ask the user.
        QCOMPARE(m_fake.interactive, (QList<bool>{false, true, false}));
    }

    void refusedDialAnswersZero() {
        m_fake.refuse = true;
        QCOMPARE(
            callInThread([](NetworkManagerLayer& l) { return l.autodial(ConnectionLayer::ForceUnattended); }),
            0);
        m_fake.refuse = false;
    }

    void unreachableServiceAnswersMinusOne() {
        int answers[3] = {};
        std::thread worker([&] {
            // A bus on which nobody owns the NetworkManager name.
            QTemporaryDir other;
            QProcess daemon;
            const QString address = startBus(daemon, other.path());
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

    // A NetworkManager that takes every call and never answers: the calls start-up makes (query,
    // dial, query, the page's query and dial, query) together cost about one call's wait, not six.
    void hungServiceCostsLittle() {
        int answers[6] = {};
        qint64 elapsedMs = -1;
        std::thread worker([&] {
            QTemporaryDir other;
            QProcess daemon;
            const QString address = startBus(daemon, other.path());
            {
                // The fake lives in a thread that never runs, so calls reach it and are never answered.
                QThread frozen;
                FakeNetworkManager hung;
                hung.moveToThread(&frozen);
                QDBusConnection service = QDBusConnection::connectToBus(address, QStringLiteral("hung-nm"));
                service.registerService(QStringLiteral("org.freedesktop.NetworkManager"));
                service.registerObject(QStringLiteral("/org/freedesktop/NetworkManager"), &hung,
                                       QDBusConnection::ExportAllSlots |
                                           QDBusConnection::ExportAllProperties);
                NetworkManagerLayer layer(QDBusConnection::connectToBus(address, QStringLiteral("asking")));
                QElapsedTimer timer;
                timer.start();
                answers[0] = layer.getConnectedState();
                answers[1] = layer.autodial(ConnectionLayer::ForceUnattended);
                answers[2] = layer.getConnectedState();
                answers[3] = layer.getConnectedState();
                answers[4] = layer.autodial(ConnectionLayer::ForceUnattended);
                answers[5] = layer.getConnectedState();
                elapsedMs = timer.elapsed();
                service.unregisterObject(QStringLiteral("/org/freedesktop/NetworkManager"));
                hung.moveToThread(nullptr);
            }
            QDBusConnection::disconnectFromBus(QStringLiteral("asking"));
            QDBusConnection::disconnectFromBus(QStringLiteral("hung-nm"));
            daemon.kill();
            daemon.waitForFinished();
        });
        worker.join();
        for (int answer : answers)
            QCOMPARE(answer, -1);
        // Six calls of the old three seconds each took 18 s; one wait of half a second is the aim.
        QVERIFY2(elapsedMs >= 0 && elapsedMs < 2000, qPrintable(QString::number(elapsedMs)));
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
    template <typename Call> int callInThread(Call call) {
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
