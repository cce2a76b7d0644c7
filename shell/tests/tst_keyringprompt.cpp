// The sync's password with the desktop's real keyring prompt: GNOME Keyring on a session bus of the
// test's own, its prompter (gcr) drawing on an X server of the test's own, answered by typing as the
// learner would. While the prompt waits, the window answers; what the learner does in it decides
// whether the password is kept, or whether the sync asks for it this run.
#include "common/modules.h"
#include "net/curlfetch.h"
#include "shell/mainwindow.h"
#include "shell/synccontroller.h"
#include "sync/passwordstore.h"
#include "sync/syncsettings.h"
#include "testsupport/davservers.h"
#include "testsupport/mainwindowfixture.h"
#include "testsupport/modaldialogs.h"
#include "testsupport/privatedesktop.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace kzw;
using namespace kzw::test;

namespace {

using Keystrokes = QList<std::pair<QString, QString>>; // text typed, then a key

const Keystrokes Declines{{"", "Escape"}};
constexpr char KeyringPassword[] = "kzw-keyring";

QString progressPathIn(const QTemporaryDir& dir) {
    return dir.filePath("userdata/kzw/progress.db");
}

QLabel* syncStatus(const QWidget& window) {
    return window.findChild<QLabel*>("lblsyncstatus");
}

// How many times a 10 ms timer fired in half a second: about 50 when the event loop runs freely.
int ticksInHalfASecond() {
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(10);
    QTest::qWait(500);
    return ticks;
}

} // namespace

class TestKeyringPrompt : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        m_desktop = std::make_unique<PrivateDesktop>(PrivateDesktop::Screen::X11);
        if (!m_desktop->failure().isEmpty())
            QSKIP(qPrintable(m_desktop->failure()));
    }
    void cleanupTestCase() { m_desktop.reset(); }
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        writeStores(m_dir->path(), {word("abandon"), word("ability")});
        m_fixture = std::make_unique<MainWindowFixture>(m_dir->path());
        m_fixture->connection->connectedState = 0;
        m_fixture->parts.fetcher = std::make_shared<net::CurlFetcher>();
        m_fixture->parts.syncPasswords = sync::secretServicePasswords(moduleDirectory());
    }
    void cleanup() {
        m_fixture.reset();
        m_dir.reset();
        QVERIFY(m_desktop->stopKeyring());
    }

    // No keyring yet: "确定" makes the desktop ask for the new keyring's password. The dialog waits
    // with its buttons off while the window answers; a keyring made keeps the password and the
    // dialog closes, a prompt declined leaves the dialog saying the password was not kept.
    void savingAskedForANewKeyring_data() {
        QTest::addColumn<Keystrokes>("learner");
        QTest::addColumn<bool>("kept");
        QTest::newRow("makes a keyring") << Keystrokes{{KeyringPassword, "Tab"}, {KeyringPassword, "Return"}}
                                         << true;
        QTest::newRow("declines") << Declines << false;
    }
    void savingAskedForANewKeyring() {
        QFETCH(Keystrokes, learner);
        QFETCH(bool, kept);
        QVERIFY(m_desktop->startKeyring());
        DavServer server(DavServer::Kind::Rclone);
        QVERIFY2(server.isReady(), qPrintable(server.failure()));
        Tfrmmain& w = m_fixture->start();
        QVERIFY(m_fixture->show());

        QString prompt;
        int ticks = 0;
        bool waited = false;
        bool answered = false;
        bool closed = false;
        bool askedAgain = false;
        QString said;
        whenModal(
            [&](QWidget* dialog) {
                dialog->findChild<QLineEdit*>("edtsyncserver")->setText(server.url(""));
                dialog->findChild<QLineEdit*>("edtsyncuser")->setText(DavServer::User);
                dialog->findChild<QLineEdit*>("edtsyncpassword")->setText(DavServer::Password);
                QPushButton* ok = dialog->findChild<QDialogButtonBox*>("btnsyncbuttons")->button(QDialogButtonBox::Ok);
                ok->click();
                prompt = m_desktop->waitForPrompt(20000);
                if (prompt.isEmpty())
                    return qobject_cast<QDialog*>(dialog)->done(QDialog::Rejected);
                ticks = ticksInHalfASecond();
                waited = dialog->isVisible() && !ok->isEnabled();
                answered = m_desktop->answerPrompt(prompt, learner);
                auto* label = dialog->findChild<QLabel*>("lblsynctest");
                const auto finished = [&] { return !dialog->isVisible() || label->text().contains("没有保存"); };
                closed = QTest::qWaitFor(finished, 20000);
                if (!closed) { // a second prompt is declined too, so that the test ends
                    const QString again = m_desktop->waitForPrompt(0);
                    askedAgain = !again.isEmpty() && m_desktop->answerPrompt(again, Declines);
                    closed = QTest::qWaitFor(finished, 20000);
                }
                said = label->text();
                if (dialog->isVisible())
                    ok->click(); // the other settings are kept once the learner has read why
            },
            "frmsyncsettings");
        w.findChild<QMenu*>("N1")->findChild<QAction*>("actsyncsettings")->trigger();

        QVERIFY2(!prompt.isEmpty(), "the keyring's prompt did not show");
        QVERIFY2(ticks > 25, qPrintable(QString::number(ticks)));
        QVERIFY(waited);
        QVERIFY(answered);
        QVERIFY(closed);
        QVERIFY2(!askedAgain, "the learner was asked a second time");
        if (!kept)
            QVERIFY2(said.contains("密码没有保存"), qPrintable(said));
        QCOMPARE(m_fixture->parts.syncPasswords->lookup(server.url(""), DavServer::User).password,
                 kept ? std::optional<QString>(DavServer::Password) : std::nullopt);
        QVERIFY(sync::SyncSettings::load(sync::SyncSettings::pathFor(progressPathIn(*m_dir))).isSet());
        // The password serves this run either way.
        QTRY_VERIFY_WITH_TIMEOUT(syncStatus(w)->text().startsWith("上次同步"), 20000);
    }

    // A locked keyring at start: the start-up sync's look-up asks the desktop to unlock it while the
    // window answers. Unlocked, the kept password logs in and nothing is asked; declined, the sync
    // asks for the password once this run and says the keyring stayed locked.
    void startUpUnlocksALockedKeyring_data() {
        QTest::addColumn<Keystrokes>("learner");
        QTest::addColumn<QStringList>("questions");
        QTest::newRow("unlocks") << Keystrokes{{KeyringPassword, "Return"}} << QStringList{};
        QTest::newRow("declines") << Declines << QStringList{"密钥环已锁定，没有解锁"};
    }
    void startUpUnlocksALockedKeyring() {
        QFETCH(Keystrokes, learner);
        QFETCH(QStringList, questions);
        QVERIFY(m_desktop->startKeyring(KeyringPassword));
        DavServer server(DavServer::Kind::Rclone);
        QVERIFY2(server.isReady(), qPrintable(server.failure()));
        const sync::PasswordStore::Unavailable unkept =
            m_fixture->parts.syncPasswords->store(server.url(""), DavServer::User, DavServer::Password);
        QVERIFY2(unkept.isEmpty(), qPrintable(unkept.reason));
        const QString notLocked = m_desktop->lockKeyring();
        QVERIFY2(notLocked.isEmpty(), qPrintable(notLocked));
        sync::SyncSettings settings;
        settings.server = server.url("");
        settings.user = DavServer::User;
        settings.save(sync::SyncSettings::pathFor(progressPathIn(*m_dir)));

        Tfrmmain& w = m_fixture->start();
        QStringList asked;
        w.findChild<SyncController*>()->setAskPassword([&](const QString& why) {
            asked << why;
            return std::optional<QString>(DavServer::Password);
        });
        QVERIFY(m_fixture->show());
        const QString prompt = m_desktop->waitForPrompt(20000);
        QVERIFY2(!prompt.isEmpty(), "the keyring's prompt did not show");
        const int ticks = ticksInHalfASecond();
        QVERIFY2(ticks > 25, qPrintable(QString::number(ticks)));
        QCOMPARE(syncStatus(w)->text(), QString("正在同步…"));
        QVERIFY(m_desktop->answerPrompt(prompt, learner));

        QTRY_VERIFY_WITH_TIMEOUT(syncStatus(w)->text().startsWith("上次同步"), 20000);
        QCOMPARE(asked, questions);
    }

private:
    std::unique_ptr<PrivateDesktop> m_desktop;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MainWindowFixture> m_fixture;
};

QTEST_MAIN(TestKeyringPrompt)
#include "tst_keyringprompt.moc"
