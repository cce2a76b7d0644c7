// The sync password in a real secret service: GNOME Keyring on a session bus of the test's own,
// with a keyring of its own. A password kept is found; a locked keyring is asked to unlock, and
// where the learner cannot or does not unlock it (no prompt can show here) the look-up says it is
// locked, not that nothing is kept; with no keyring yet, keeping a password fails with the reason.
#include "common/modules.h"
#include "sync/passwordstore.h"
#include "testsupport/privatedesktop.h"

#include <QElapsedTimer>
#include <QtTest>

using namespace kzw;
using namespace kzw::sync;
using namespace kzw::test;

namespace {

const QString Server = QStringLiteral("https://dav.example.org/dav/");
const QString User = QStringLiteral("learner");

} // namespace

class TestKeyring : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // No X server: no prompt can show.
        m_desktop = std::make_unique<PrivateDesktop>();
        if (!m_desktop->failure().isEmpty())
            QSKIP(qPrintable(m_desktop->failure()));
    }
    void cleanupTestCase() { m_desktop.reset(); }

    // No keyring yet: keeping a password would need a prompt for the new keyring's password, which
    // cannot show here; the failure says why, bounded in time.
    void noKeyringYet() {
        QVERIFY(m_desktop->startKeyring());
        const auto passwords = secretServicePasswords(moduleDirectory());
        QElapsedTimer clock;
        clock.start();
        const PasswordStore::Unavailable unkept = passwords->store(Server, User, "secret");
        QVERIFY2(!unkept.isEmpty(), "a password was kept without a keyring");
        QVERIFY2(clock.elapsed() < 30000, qPrintable(QString::number(clock.elapsed())));
    }

    // A password kept is found while its keyring is unlocked; once the keyring is locked, the look-up
    // asks it to unlock, and when it stays locked says so.
    void aLockedKeyring() {
        QVERIFY(m_desktop->startKeyring("kzw-test"));
        const auto passwords = secretServicePasswords(moduleDirectory());
        const PasswordStore::Unavailable unkept = passwords->store(Server, User, "secret");
        QVERIFY2(unkept.isEmpty(), qPrintable(unkept.reason + " " + unkept.details));
        PasswordStore::Lookup found = passwords->lookup(Server, User);
        QCOMPARE(found.password, std::optional<QString>("secret"));
        QVERIFY(!found.locked);

        const QString notLocked = m_desktop->lockKeyring();
        QVERIFY2(notLocked.isEmpty(), qPrintable(notLocked));

        QElapsedTimer clock;
        clock.start();
        found = passwords->lookup(Server, User);
        QVERIFY(!found.password);
        QVERIFY(found.locked);
        QVERIFY(found.unavailable.isEmpty());
        QVERIFY2(clock.elapsed() < 30000, qPrintable(QString::number(clock.elapsed())));
    }

private:
    std::unique_ptr<PrivateDesktop> m_desktop;
};

QTEST_GUILESS_MAIN(TestKeyring)
#include "tst_keyring.moc"
