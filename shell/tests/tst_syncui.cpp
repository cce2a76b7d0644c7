// The sync as the learner meets it in the main window: "同步设置" with "测试连接", a sync at start-up
// that asks for the password once when the desktop has no secret service, what another computer did
// reaching the list, the status bar a screen reader can read, and a slow server the window never
// waits for.
#include "net/curlfetch.h"
#include "shell/mainwindow.h"
#include "shell/synccontroller.h"
#include "sync/syncrun.h"
#include "sync/syncsettings.h"
#include "testsupport/accessibletree.h"
#include "testsupport/davservers.h"
#include "testsupport/mainwindowfixture.h"
#include "testsupport/modaldialogs.h"
#include "testsupport/rawhttpserver.h"
#include "vocabulary/levelchange.h"
#include "vocabulary/progresslog.h"
#include "vocabulary/vocabularysession.h"

#include <QAccessible>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QtTest>

#include <thread>

using namespace kzw;
using namespace kzw::test;

namespace {

QString progressPathIn(const QTemporaryDir& dir) {
    return dir.filePath("userdata/kzw/progress.db");
}

void writeSyncSettings(const QTemporaryDir& dir, const QString& server) {
    sync::SyncSettings settings;
    settings.server = server;
    settings.user = DavServer::User;
    settings.save(sync::SyncSettings::pathFor(progressPathIn(dir)));
}

QLabel* syncStatus(const QWidget& window) {
    return window.findChild<QLabel*>("lblsyncstatus");
}

void trigger(const QWidget& window, const char* action) {
    window.findChild<QMenu*>("N1")->findChild<QAction*>(action)->trigger();
}

} // namespace

class TestSyncUi : public QObject {
    Q_OBJECT
private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        writeStores(m_dir->path(), {word("abandon"), word("ability"), word("able")});
        m_fixture = std::make_unique<MainWindowFixture>(m_dir->path());
        m_fixture->connection->connectedState = 0;
        m_fixture->parts.fetcher = std::make_shared<net::CurlFetcher>();
    }
    void cleanup() {
        m_fixture.reset();
        m_dir.reset();
    }

    // "测试连接" names what failed; the settings are kept beside the history, never the password.
    void settingsDialogTestsTheConnection_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("says");
        QTest::newRow("right") << "" << DavServer::Password << "连接成功";
        QTest::newRow("wrong password") << ""
                                        << "wrong"
                                        << "登录失败";
        QTest::newRow("read-only folder") << "readonly" << DavServer::Password << "没有权限";
        QTest::newRow("not a folder name") << "../up" << DavServer::Password << "同步目录只能是一个名字";
    }
    void settingsDialogTestsTheConnection() {
        QFETCH(QString, folder);
        QFETCH(QString, password);
        QFETCH(QString, says);
        DavServer server(DavServer::Kind::Apache);
        QVERIFY2(server.isReady(), qPrintable(server.failure()));
        Tfrmmain& w = m_fixture->start();
        QVERIFY(m_fixture->show());

        QString result;
        whenModal(
            [&](QWidget* dialog) {
                dialog->findChild<QLineEdit*>("edtsyncserver")->setText(server.url(""));
                if (!folder.isEmpty())
                    dialog->findChild<QLineEdit*>("edtsyncfolder")->setText(folder);
                dialog->findChild<QLineEdit*>("edtsyncuser")->setText(DavServer::User);
                dialog->findChild<QLineEdit*>("edtsyncpassword")->setText(password);
                dialog->findChild<QPushButton*>("btnsynctest")->click();
                auto* label = dialog->findChild<QLabel*>("lblsynctest");
                QTRY_VERIFY_WITH_TIMEOUT(!label->text().startsWith("正在") && !label->text().isEmpty(),
                                         20000);
                result = label->text();
                qobject_cast<QDialog*>(dialog)->reject();
            },
            "frmsyncsettings");
        trigger(w, "actsyncsettings");
        QVERIFY2(result.contains(says), qPrintable(result));
        QVERIFY(!QFile::exists(sync::SyncSettings::pathFor(progressPathIn(*m_dir))));
    }

    // "确定" puts the password into the secret service on a worker thread: while the desktop's prompt
    // waits for the learner the window answers, the dialog waits with its buttons off, and it closes
    // once the password is kept. Without a secret service the dialog says so before it closes, and
    // the password serves this run.
    void savingThePassword_data() {
        QTest::addColumn<bool>("secretService");
        QTest::newRow("a secret service with a prompt open") << true;
        QTest::newRow("no secret service") << false;
    }
    void savingThePassword() {
        QFETCH(bool, secretService);
        DavServer server(DavServer::Kind::Rclone);
        QVERIFY2(server.isReady(), qPrintable(server.failure()));
        QSemaphore prompt;
        if (secretService)
            m_fixture->syncPasswords->unavailable.clear();
        m_fixture->syncPasswords->whileStoring = [&prompt] { prompt.acquire(); };
        Tfrmmain& w = m_fixture->start();
        QVERIFY(m_fixture->show());

        bool waitedAnswering = false;
        bool closedOnce = false;
        QString said;
        whenModal(
            [&](QWidget* dialog) {
                dialog->findChild<QLineEdit*>("edtsyncserver")->setText(server.url(""));
                dialog->findChild<QLineEdit*>("edtsyncuser")->setText(DavServer::User);
                dialog->findChild<QLineEdit*>("edtsyncpassword")->setText(DavServer::Password);
                auto* buttons = dialog->findChild<QDialogButtonBox*>("btnsyncbuttons");
                buttons->button(QDialogButtonBox::Ok)->click();
                // The prompt is open: the event loop runs, the dialog waits and cannot be left.
                int ticks = 0;
                QTimer timer;
                connect(&timer, &QTimer::timeout, [&] { ++ticks; });
                timer.start(10);
                QTest::qWait(500);
                qobject_cast<QDialog*>(dialog)->reject();
                waitedAnswering = ticks > 25 && dialog->isVisible() &&
                                  !buttons->button(QDialogButtonBox::Ok)->isEnabled();
                prompt.release();
                auto* label = dialog->findChild<QLabel*>("lblsynctest");
                if (secretService) {
                    closedOnce = QTest::qWaitFor([dialog] { return !dialog->isVisible(); }, 5000);
                    return;
                }
                const bool told = QTest::qWaitFor([label] { return label->text().contains("没有保存"); }, 5000);
                said = label->text();
                closedOnce = told && dialog->isVisible(); // it stays for the learner to read
                buttons->button(QDialogButtonBox::Ok)->click();
            },
            "frmsyncsettings");
        trigger(w, "actsyncsettings");
        QVERIFY(waitedAnswering);
        QVERIFY(closedOnce);
        if (!secretService)
            QVERIFY2(said.startsWith("系统没有可用的密钥服务，密码没有保存") && said.contains("\n详细信息：No secret"),
                     qPrintable(said));
        QCOMPARE(m_fixture->syncPasswords->lookup(server.url(""), DavServer::User).password.has_value(),
                 secretService);
        QVERIFY(sync::SyncSettings::load(sync::SyncSettings::pathFor(progressPathIn(*m_dir))).isSet());
        // The password serves this run either way: the sync that follows logs in.
        QTRY_VERIFY_WITH_TIMEOUT(syncStatus(w)->text().startsWith("上次同步"), 20000);
    }

    // Another computer's answers reach this one at start-up: the password is asked for once (the
    // desktop has no secret service, and the question says so), the levels reach the list, and the
    // status bar says when, where a screen reader finds it.
    void startUpSyncBringsTheOtherComputersWork() {
        DavServer server(DavServer::Kind::Rclone);
        QVERIFY2(server.isReady(), qPrintable(server.failure()));
        QTemporaryDir elsewhere;
        ProgressLog other(elsewhere.filePath("progress.db"));
        other.append(LevelChange{QDateTime::currentDateTime().addSecs(-60),
                                 "ability",
                                 {},
                                 255,
                                 Answer::NotKnown,
                                 LevelSource::Review});
        net::CurlFetcher fetcher;
        QVERIFY(sync::syncHistory(fetcher, {server.url("kzw/"), DavServer::User, DavServer::Password}, other)
                    .ok());
        writeSyncSettings(*m_dir, server.url(""));

        Tfrmmain& w = m_fixture->start();
        QStringList questions;
        w.findChild<SyncController*>()->setAskPassword([&](const QString& why) {
            questions << why;
            return std::optional<QString>(DavServer::Password);
        });
        QVERIFY(m_fixture->show());
        QTRY_VERIFY_WITH_TIMEOUT(syncStatus(w)->text().startsWith("上次同步"), 20000);
        QCOMPARE(questions.size(), 1);
        QVERIFY2(questions.front().contains("密钥服务"), qPrintable(questions.front()));
        QCOMPARE(m_fixture->session().levels().memoryOf("ability").level, QVariant(255));
        QVERIFY(m_fixture->session().levels().memoryOf("ability").schedule);

        const QStringList readable = namesBelow(QAccessible::queryAccessibleInterface(&w));
        QVERIFY2(readable.contains(syncStatus(w)->text()), qPrintable(readable.join(" | ")));

        // Asked once a run: the next sync uses the answer.
        other.append(LevelChange{
            QDateTime::currentDateTime(), "able", {}, 255, Answer::NotKnown, LevelSource::Review});
        QVERIFY(sync::syncHistory(fetcher, {server.url("kzw/"), DavServer::User, DavServer::Password}, other)
                    .ok());
        syncStatus(w)->clear();
        trigger(w, "actsyncnow");
        QTRY_VERIFY_WITH_TIMEOUT(syncStatus(w)->text().startsWith("上次同步"), 20000);
        QCOMPARE(questions.size(), 1);
        QCOMPARE(m_fixture->session().levels().memoryOf("able").level, QVariant(255));
    }

    // A server that answers a byte a second: the window goes on while the sync waits, and a failed
    // sync says why in the status bar.
    void aSlowServerNeverHoldsUpTheWindow() {
        std::atomic<bool> stop = false;
        RawHttpServer slow([&](const QByteArray&, const QByteArray&, const RawHttpServer::Write& write) {
            const QByteArray reply = "HTTP/1.1 207 Multi-Status\r\nContent-Length: 100000\r\n\r\n";
            for (const char byte : reply) {
                if (stop || !write(QByteArray(1, byte)))
                    return;
                std::this_thread::sleep_for(std::chrono::seconds(1));
            }
        });
        writeSyncSettings(*m_dir, slow.url("/"));
        m_fixture->syncPasswords->unavailable.clear();
        m_fixture->syncPasswords->store(slow.url("/"), DavServer::User, "secret");
        Tfrmmain& w = m_fixture->start();
        QVERIFY(m_fixture->show());
        auto* sync = w.findChild<SyncController*>();
        QTRY_VERIFY(sync->isSyncing());

        int ticks = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start(10);
        QTest::qWait(1500);
        QVERIFY(sync->isSyncing());
        QVERIFY2(ticks > 50, qPrintable(QString::number(ticks))); // the event loop ran all along
        QCOMPARE(syncStatus(w)->text(), QStringLiteral("正在同步…"));
        stop = true;
        QTRY_VERIFY_WITH_TIMEOUT(syncStatus(w)->text().startsWith("同步失败"), 30000);
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MainWindowFixture> m_fixture;
};

QTEST_MAIN(TestSyncUi)
#include "tst_syncui.moc"
