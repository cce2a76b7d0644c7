// "在线更新" and the automatic check in the main window: what the learner is told and asked.
#include "app/services.h"
#include "shell/mainwindow.h"
#include "shell/updatedialogs.h"
#include "testsupport/mainwindowfixture.h"
#include "testsupport/webtestmain.h"
#include "update/installer.h"
#include "update/updateinfo.h"
#include "update/updater.h"

#include <QMenu>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace kzw;
using namespace kzw::test;

namespace {

// Answers the update's questions as told and counts them.
class ScriptedPrompts final : public UpdatePrompts {
public:
    // Both answers default to yes, so a test that sets nothing goes all the way to the restart; a
    // test that wants a refusal changes the flag first.
    bool upgrade = true;
    bool restart = true;
    // Empty stands for a learner who gives no login, which is the default.
    std::optional<std::pair<QString, QString>> login;
    // Every question is logged here in the order it came, so a test can check the sequence as well
    // as the number.
    QStringList asked;
    bool askToUpgrade(const QString& version, QWidget*) override {
        asked << "upgrade " + version;
        return upgrade;
    }
    std::optional<std::pair<QString, QString>> askCredentials(const QString&, QWidget*) override {
        asked << QStringLiteral("login");
        // The login is handed out once: the exchange leaves nullopt behind, so a second question
        // in the same test gets no login. A server that goes on answering 401 is therefore not fed
        // the same login again and again.
        return std::exchange(login, std::nullopt);
    }
    bool askToRestart(QWidget*) override {
        asked << QStringLiteral("restart");
        return restart;
    }
};

const QString InfoUrl = QStringLiteral("http://updates.test/soft/word/update.inf");
const QString ProgramUrl = QStringLiteral("http://updates.test/soft/word/kzw");

} // namespace

// The window runs against a fake fetcher, scripted prompts and recorded messages. Each test sets
// its answers and settings before start(), triggers the command or the timer, then waits for the
// effect, because the check finishes through the event loop.
class TestUpdateCommand : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // One key pair serves the whole run: init() gives the public half to the settings, and
        // reply() signs with the secret half.
        m_keys = update::makeKeyPair();
        // A failure here makes Qt Test skip all the test functions, which could not sign an offer
        // without keys.
        QVERIFY(!m_keys.publicKey.isEmpty());
    }
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        writeStores(m_dir->path(), {word("abandon")});
        m_program = m_dir->filePath("kzw");
        QFile program(m_program);
        QVERIFY(program.open(QIODevice::WriteOnly));
        // The refusal tests compare the file with these bytes to show that it was left alone.
        program.write("old program");
        program.close();
        m_prompts = std::make_shared<ScriptedPrompts>();
        m_fixture = std::make_unique<MainWindowFixture>(m_dir->path());
        m_fixture->connection->connectedState = 1;
        // No announcement: the fetcher serves the update only.
        writeSettingsFile(m_dir->filePath("xs.cfg"), QString::fromLatin1(TestPassword), {QStringLiteral("t")},
                          {CfgRow{"悦词坊", "六级", "1.3", "about:blank", QVariant()}});
        m_fixture->parts.updatePrompts = m_prompts;
        m_fixture->parts.updateSettings.infoUrl = InfoUrl;
        m_fixture->parts.updateSettings.publicKey = m_keys.publicKey;
        // Offers are measured against this: "1.3" counts as no update, "1.4" as an upgrade.
        m_fixture->parts.updateSettings.currentVersion = QStringLiteral("1.3");
        m_fixture->parts.updateSettings.program = m_program;
        // Kept in the temporary directory, so every test starts without the state of the one
        // before.
        m_fixture->parts.updateSettings.statePath = m_dir->filePath("update.state");
    }
    // The fixture goes before the directory it was given; the directory itself lasts until the
    // next init() replaces it.
    void cleanup() { m_fixture.reset(); }

    void withoutASourceItSaysSo() {
        m_fixture->parts.updateSettings.infoUrl.clear();
        Tfrmmain& w = m_fixture->start();
        QVERIFY(!automaticUpdateCheck(w).timer()->isActive()); // nothing to check automatically
        trigger(w);
        QCOMPARE(texts(), QStringList{"没有配置在线更新的地址。"});
        // An empty list shows that the command stopped before any request, not merely that it
        // ended with the right message.
        QCOMPARE(m_fixture->fakeFetcher->requested(), QStringList{});
    }

    // Installed from the package, the program never replaces itself, even with a source configured.
    void underAPackageManagerItPointsThere() {
        m_fixture->parts.updateSettings.packageManaged = true;
        Tfrmmain& w = m_fixture->start();
        QVERIFY(!automaticUpdateCheck(w).timer()->isActive());
        trigger(w);
        QCOMPARE(texts(), QStringList{"悦词坊由系统的软件包管理器安装，更新也由它提供（例如 sudo apt upgrade）。"});
        QCOMPARE(m_fixture->fakeFetcher->requested(), QStringList{});
    }

    // What the menu command tells, and what an automatic check keeps to itself.
    void messages_data() {
        // Either a keyword (down, 404, 302, lost) or, for anything else, the version the server
        // offers.
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<QStringList>("said");
        QTest::newRow("no update") << "1.3" << false << QStringList{"没有可用的更新，悦词坊已是最新版本。"};
        QTest::newRow("no update, automatic") << "1.3" << true << QStringList{};
        QTest::newRow("unreachable") << "down" << false << QStringList{"无法连接到更新服务器。"};
        QTest::newRow("unreachable, automatic") << "down" << true << QStringList{};
        QTest::newRow("no information file")
            << "404" << false << QStringList{"更新服务器上没有更新信息文件。"};
        // Unlike an unreachable server, a missing information file is reported even when nobody
        // asked for the check.
        QTest::newRow("no information file, automatic")
            << "404" << true << QStringList{"更新服务器上没有更新信息文件。"};
        QTest::newRow("connection lost") << "lost" << false << QStringList{"与更新服务器的连接中断了。"};
        QTest::newRow("redirected")
            << "302" << false << QStringList{"更新服务器把请求转到了别处，出于安全没有跟随。"};
    }
    void messages() {
        QFETCH(QString, server);
        QFETCH(bool, automatic);
        QFETCH(QStringList, said);
        if (server == "down")
            m_fixture->fakeFetcher->fail(QStringLiteral("no route"));
        else if (server == "404")
            m_fixture->fakeFetcher->answerAt(InfoUrl, {false, net::FetchFailure::Status, 404, {}, "404"});
        else if (server == "302")
            m_fixture->fakeFetcher->answerAt(InfoUrl, {false, net::FetchFailure::Status, 302, {}, "302"});
        else if (server == "lost")
            m_fixture->fakeFetcher->answerAt(InfoUrl,
                                             {false, net::FetchFailure::Interrupted, 200, {}, "reset"});
        else
            m_fixture->fakeFetcher->answerAt(InfoUrl, reply(info(server)));
        Tfrmmain& w = m_fixture->start();
        // In milliseconds: the first automatic check is due ten seconds after the start, too long
        // for a test to sit through.
        QCOMPARE(automaticUpdateCheck(w).timer()->interval(), 10000);
        QVERIFY(automaticUpdateCheck(w).timer()->isActive());
        // The signal is raised by name through the meta-object, because QTimer::timeout is private
        // to QTimer and cannot be emitted from here.
        if (automatic)
            QMetaObject::invokeMethod(automaticUpdateCheck(w).timer(), "timeout");
        else
            trigger(w);
        // Wait for the request before waiting for idle: the updater may not be busy yet, and the
        // next line would then pass before the check had begun.
        QTRY_COMPARE(m_fixture->fakeFetcher->requested().size(), 1);
        QTRY_VERIFY(!m_fixture->services().updater->isBusy());
        // Leaves time for a late message to appear, which matters most in the rows that expect
        // none.
        QTest::qWait(50);
        QCOMPARE(texts(), said);
        // After a silent failure the timer is set to 1000000 ms, a little under 17 minutes.
        if (automatic && server == "down")
            QCOMPARE(automaticUpdateCheck(w).timer()->interval(), 1000000);
    }

    // Offered, agreed, installed, restarted: the window stays usable while it runs.
    void upgrade() {
        const QByteArray newProgram = "new program";
        m_fixture->fakeFetcher->answerAt(InfoUrl, reply(info("1.4", newProgram)));
        // The same bytes the offer was computed from, so size and hash both match.
        m_fixture->fakeFetcher->answerAt(ProgramUrl, {true, net::FetchFailure::None, 200, newProgram, {}});
        Tfrmmain& w = m_fixture->start();
        trigger(w);
        // The restart comes last, so once it is counted the questions and the replaced file can be
        // checked without more waiting.
        QTRY_COMPARE(*m_fixture->restarts, 1);
        QCOMPARE(m_prompts->asked, (QStringList{"upgrade 1.4", "restart"}));
        QFile program(m_program);
        QVERIFY(program.open(QIODevice::ReadOnly));
        QCOMPARE(program.readAll(), newProgram);
        QVERIFY(m_fixture->messages->shown.isEmpty());
    }

    void declinedUpgradeDownloadsNothing() {
        m_prompts->upgrade = false;
        m_fixture->fakeFetcher->answerAt(InfoUrl, reply(info("1.4")));
        Tfrmmain& w = m_fixture->start();
        trigger(w);
        QTRY_COMPARE(m_prompts->asked, QStringList{"upgrade 1.4"});
        // Gives a download that should not happen time to show up in the request list.
        QTest::qWait(100);
        QCOMPARE(m_fixture->fakeFetcher->requested(), QStringList{InfoUrl});
    }

    // A server that asks for a login: the learner is asked, and the answer goes with the next request.
    void passwordRequest() {
        m_prompts->upgrade = false;
        m_prompts->login = std::pair{QStringLiteral("learner"), QStringLiteral("pw")};
        m_fixture->fakeFetcher->answerAt(InfoUrl, {false, net::FetchFailure::Status, 401, {}, "401"});
        Tfrmmain& w = m_fixture->start();
        trigger(w);
        // The first request carries no login, the second the scripted one.
        QTRY_COMPARE(m_fixture->fakeFetcher->credentials(), (QStringList{"", "learner:pw"}));
        QTRY_VERIFY(!m_fixture->services().updater->isBusy());
        // Only the first question is pinned; later ones are left open.
        QCOMPARE(m_prompts->asked.first(), QStringLiteral("login"));
    }

    void redirectedDownloadSaysSo() {
        m_fixture->fakeFetcher->answerAt(InfoUrl, reply(info("1.4", "new program")));
        // The information file arrives properly here and only the download is redirected, which
        // has its own message.
        m_fixture->fakeFetcher->answerAt(ProgramUrl, {false, net::FetchFailure::Status, 302, {}, "302"});
        Tfrmmain& w = m_fixture->start();
        trigger(w);
        QTRY_COMPARE(texts(), QStringList{"更新服务器把下载请求转到了别处，出于安全没有跟随，没有做任何改动。"});
        QFile program(m_program);
        QVERIFY(program.open(QIODevice::ReadOnly));
        QCOMPARE(program.readAll(), QByteArray("old program"));
    }

    void tamperedDownloadIsRefused() {
        m_fixture->fakeFetcher->answerAt(InfoUrl, reply(info("1.4", "new program")));
        // One letter differs but the length is still 11 bytes, so the size agrees and only the
        // hash can tell.
        m_fixture->fakeFetcher->answerAt(ProgramUrl, {true, net::FetchFailure::None, 200, "new progrAm", {}});
        Tfrmmain& w = m_fixture->start();
        trigger(w);
        QTRY_COMPARE(m_fixture->messages->shown.size(), 1);
        QVERIFY(m_fixture->messages->shown.first().text.startsWith("下载的文件没有通过校验"));
        QCOMPARE(*m_fixture->restarts, 0);
        QFile program(m_program);
        QVERIFY(program.open(QIODevice::ReadOnly));
        QCOMPARE(program.readAll(), QByteArray("old program"));
    }

private:
    // The menu and action are found by object name, so renaming either breaks every test that uses
    // the command.
    void trigger(Tfrmmain& w) { w.findChild<QMenu*>("N1")->findChild<QAction*>("N6")->trigger(); }
    QStringList texts() const {
        QStringList said;
        for (const MessageSpec& message : m_fixture->messages->shown)
            said << message.text;
        return said;
    }
    // Builds an offer whose size and hash fit the given program bytes; a test gets a mismatch by
    // serving other bytes at ProgramUrl.
    update::UpdateInfo info(const QString& version, const QByteArray& program = "new program") const {
        update::UpdateInfo offer;
        offer.product = QStringLiteral("kzw");
        offer.version = version;
        // Counted from today, so the offer is still valid whenever the tests run.
        offer.expires = QDate::currentDate().addDays(10);
        offer.url = ProgramUrl;
        offer.size = program.size();
        // fileSha256 reads a file, so the bytes are written out first, under a name that does not
        // touch the installed program.
        const QString path = m_dir->filePath("offered");
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(program);
        file.close();
        offer.sha256 = update::fileSha256(path);
        return offer;
    }
    net::FetchResult reply(const update::UpdateInfo& offer) const {
        return {true, net::FetchFailure::None, 200, update::signInfo(offer, m_keys.secretKey), {}};
    }

    update::KeyPair m_keys;
    QString m_program;
    std::shared_ptr<ScriptedPrompts> m_prompts;
    // Declared before the fixture, so it is destroyed after it.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MainWindowFixture> m_fixture;
};

KZW_WEB_TEST_MAIN(TestUpdateCommand)
#include "tst_updatecommand.moc"
