// The sync password in a real secret service: GNOME Keyring on a session bus of the test's own,
// with a keyring of its own. A password kept is found; a locked keyring is asked to unlock, and
// where the learner cannot or does not unlock it (no prompt can show here) the look-up says it is
// locked, not that nothing is kept; with no keyring yet, keeping a password fails with the reason.
#include "common/modules.h"
#include "sync/passwordstore.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace kzw;
using namespace kzw::sync;

namespace {

const QString Server = QStringLiteral("https://dav.example.org/dav/");
const QString User = QStringLiteral("learner");

} // namespace

class TestKeyring : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        if (QStandardPaths::findExecutable("gnome-keyring-daemon").isEmpty() ||
            QStandardPaths::findExecutable("dbus-daemon").isEmpty())
            QSKIP("GNOME Keyring and a D-Bus daemon are needed (scripts/setup.sh installs them)");
        QVERIFY(m_home.isValid());
        // Everything the daemons use lies in the test's folder; no prompt can show.
        qputenv("HOME", m_home.path().toUtf8());
        qputenv("XDG_DATA_HOME", m_home.filePath("data").toUtf8());
        qputenv("XDG_RUNTIME_DIR", m_home.filePath("run").toUtf8());
        QVERIFY(QDir(m_home.path()).mkpath("run"));
        QFile::setPermissions(m_home.filePath("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qunsetenv("DISPLAY");
        qunsetenv("WAYLAND_DISPLAY");
        m_bus.start("dbus-daemon", {"--session", "--nofork", "--print-address"});
        QVERIFY(m_bus.waitForReadyRead(10000));
        const QByteArray address = m_bus.readLine().trimmed();
        QVERIFY(!address.isEmpty());
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    }
    void cleanupTestCase() {
        if (m_keyring && m_keyring->state() == QProcess::Running) {
            m_keyring->kill();
            m_keyring->waitForFinished();
        }
        if (m_bus.state() == QProcess::Running) {
            m_bus.kill();
            m_bus.waitForFinished();
        }
    }

    // No keyring yet: keeping a password would need a prompt for the new keyring's password, which
    // cannot show here; the failure says why, bounded in time.
    void noKeyringYet() {
        startKeyring({"--components=secrets"}, {});
        const auto passwords = secretServicePasswords(moduleDirectory());
        QElapsedTimer clock;
        clock.start();
        const PasswordStore::Unavailable unkept = passwords->store(Server, User, "secret");
        QVERIFY2(!unkept.isEmpty(), "a password was kept without a keyring");
        QVERIFY2(clock.elapsed() < 30000, qPrintable(QString::number(clock.elapsed())));
        stopKeyring();
    }

    // A password kept is found while its keyring is unlocked; once the keyring is locked, the look-up
    // asks it to unlock, and when it stays locked says so.
    void aLockedKeyring() {
        startKeyring({"--unlock", "--components=secrets"}, "kzw-test");
        const auto passwords = secretServicePasswords(moduleDirectory());
        const PasswordStore::Unavailable unkept = passwords->store(Server, User, "secret");
        QVERIFY2(unkept.isEmpty(), qPrintable(unkept.reason + " " + unkept.details));
        PasswordStore::Lookup found = passwords->lookup(Server, User);
        QCOMPARE(found.password, std::optional<QString>("secret"));
        QVERIFY(!found.locked);

        QDBusMessage lock = QDBusMessage::createMethodCall(
            "org.freedesktop.secrets", "/org/freedesktop/secrets", "org.freedesktop.Secret.Service", "Lock");
        lock << QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath("/org/freedesktop/secrets/collection/login")});
        const QDBusMessage locked = QDBusConnection::sessionBus().call(lock);
        QVERIFY2(locked.type() == QDBusMessage::ReplyMessage, qPrintable(locked.errorMessage()));

        QElapsedTimer clock;
        clock.start();
        found = passwords->lookup(Server, User);
        QVERIFY(!found.password);
        QVERIFY(found.locked);
        QVERIFY(found.unavailable.isEmpty());
        QVERIFY2(clock.elapsed() < 30000, qPrintable(QString::number(clock.elapsed())));
        stopKeyring();
    }

private:
    void startKeyring(const QStringList& arguments, const QByteArray& password) {
        QDir(m_home.filePath("data/keyrings")).removeRecursively();
        m_keyring = std::make_unique<QProcess>();
        m_keyring->start("gnome-keyring-daemon", QStringList{"--foreground"} + arguments);
        QVERIFY(m_keyring->waitForStarted());
        if (!password.isEmpty())
            m_keyring->write(password);
        m_keyring->closeWriteChannel();
        QTRY_VERIFY_WITH_TIMEOUT(QDBusConnection::sessionBus().interface()->isServiceRegistered(
                                     "org.freedesktop.secrets"),
                                 10000);
    }
    void stopKeyring() {
        m_keyring->kill();
        m_keyring->waitForFinished();
        QTRY_VERIFY_WITH_TIMEOUT(!QDBusConnection::sessionBus().interface()->isServiceRegistered(
                                     "org.freedesktop.secrets"),
                                 10000);
    }

    QTemporaryDir m_home;
    QProcess m_bus;
    std::unique_ptr<QProcess> m_keyring; // the daemon of the test running
};

QTEST_GUILESS_MAIN(TestKeyring)
#include "tst_keyring.moc"
