// Syncing a learner's computers through real WebDAV servers on 127.0.0.1 (Apache with mod_dav_fs,
// rclone): a fresh computer gets everything, interleaved offline answers end the same on both and as
// one computer would have them, a sync cut off anywhere loses nothing and sends nothing twice, and a
// server that refuses or misbehaves changes nothing here.
#include "backup/backupwriter.h"
#include "backup/learnerfiles.h"
#include "backup/restore.h"
#include "common/modules.h"
#include "net/curlfetch.h"
#include "sync/passwordstore.h"
#include "sync/segment.h"
#include "sync/syncrun.h"
#include "synccomputer.h"
#include "testsupport/davservers.h"
#include "testsupport/mappedlibraries.h"
#include "testsupport/rawhttpserver.h"
#include "vocabulary/bookentries.h"
#include "vocabulary/books.h"
#include "vocabulary/sqlite.h"

#include <QDirIterator>
#include <QProcess>
#include <QtTest>

using namespace kzw;
using namespace kzw::sync;
using kzw::test::DavServer;
using kzw::test::libraryMapped;
using kzw::test::SyncComputer;

Q_DECLARE_METATYPE(DavServer::Kind)

namespace {

// 2 November 2026, 08:00 UTC.
constexpr qint64 Base = 1793606400000;
constexpr qint64 Minute = 60 * 1000;

// A fetcher that counts its requests and, from the `cutAt`th on, stops reaching the server: either
// before the request goes out, or after it went and its answer was lost.
class CuttingFetcher final : public net::HttpFetcher {
public:
    enum class Cut { Before, AnswerLost };
    explicit CuttingFetcher(int cutAt = 0, Cut cut = Cut::Before)
        : m_cutAt(cutAt)
        , m_cut(cut) {}
    net::FetchResult get(const QString& url, const net::FetchLimits& limits,
                         const std::atomic<bool>* cancel) override {
        return send({"GET", url, {}, {}}, limits, cancel);
    }
    net::FetchResult send(const net::HttpRequest& request, const net::FetchLimits& limits,
                          const std::atomic<bool>* cancel) override {
        ++requests;
        const bool cut = m_cutAt > 0 && requests >= m_cutAt;
        if (cut && m_cut == Cut::Before)
            return gone();
        net::FetchResult result = m_curl.send(request, limits, cancel);
        return cut ? gone() : result;
    }
    int requests = 0;

private:
    static net::FetchResult gone() {
        net::FetchResult result;
        result.failure = net::FetchFailure::Unreachable;
        result.error = QStringLiteral("Connection refused");
        return result;
    }
    net::CurlFetcher m_curl;
    int m_cutAt;
    Cut m_cut;
};

} // namespace

Q_DECLARE_METATYPE(CuttingFetcher::Cut)

namespace {

DavSettings settingsOf(const DavServer& server, const QString& folder = QStringLiteral("kzw/")) {
    return {server.url(folder), DavServer::User, DavServer::Password};
}

// The answers two computers give offline: interleaved in time, overlapping in words, with a menu
// command and an own-book change on each.
struct Step {
    int computer; // 0 or 1
    qint64 at;
    QString word;
    std::optional<Answer> answer; // none: a menu command to `level`
    QVariant level;
};

std::vector<Step> interleavedDay() {
    std::vector<Step> steps;
    const QStringList& words = SyncComputer::words();
    for (int i = 0; i < 40; ++i) {
        const qint64 at = Base + i * 7 * Minute + (i / 10) * 24 * 60 * Minute;
        steps.push_back(
            {(i * 7) % 3 == 0 ? 1 : 0, at, words[(i * 3) % words.size()], Answer(1 + (i * 5) % 4), {}});
    }
    steps.push_back({0, Base + 15 * 7 * Minute + 1, QStringLiteral("absolute"), std::nullopt, 0x0000FF});
    steps.push_back({1, Base + 25 * 7 * Minute + 1, QStringLiteral("abandon"), std::nullopt, QVariant()});
    std::sort(steps.begin(), steps.end(), [](const Step& a, const Step& b) { return a.at < b.at; });
    return steps;
}

void take(SyncComputer& computer, const Step& step) {
    if (step.answer)
        computer.answer(step.word, *step.answer, step.at);
    else
        computer.setLevel(step.word, step.level, step.at);
}

// The events of `origin` in its folder on the server, by sequence number: each must be there once.
QMap<qint64, int> eventsOnServer(const DavServer& server, const QString& origin) {
    QMap<qint64, int> seen;
    QDirIterator files(server.diskPath("kzw/" + origin), {"*.log"}, QDir::Files);
    while (files.hasNext()) {
        QFile file(files.next());
        file.open(QIODevice::ReadOnly);
        for (const SyncEvent& event : readSegment(file.readAll(), origin).events)
            ++seen[event.seq];
    }
    return seen;
}

QStringList filesUnder(const QString& folder) {
    QStringList names;
    QDirIterator files(folder, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext())
        names << files.next().mid(folder.size());
    names.sort();
    return names;
}

} // namespace

class TestSyncRun : public QObject {
    Q_OBJECT
private slots:
    void servers_data() {
        QTest::addColumn<DavServer::Kind>("kind");
        QTest::newRow("Apache mod_dav_fs") << DavServer::Kind::Apache;
        QTest::newRow("rclone serve webdav") << DavServer::Kind::Rclone;
    }

    // The secret service comes with its module at the first look-up, not before; a desktop without
    // one (here: no session bus) is told apart from a password not kept, with the reason.
    void secretServiceLoadsAtFirstUse() {
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
        const std::unique_ptr<PasswordStore> passwords = secretServicePasswords(moduleDirectory());
        QVERIFY(!libraryMapped("libsecret"));
        const PasswordStore::Lookup found = passwords->lookup("https://dav.example.org/dav/", "learner");
        QVERIFY(libraryMapped("libsecret"));
        QVERIFY(!found.password);
        QCOMPARE(found.unavailable.reason, QStringLiteral("系统没有可用的密钥服务"));
        QVERIFY(!found.unavailable.details.isEmpty()); // D-Bus's own words, kept for 详细信息
        QVERIFY(!passwords->store("https://dav.example.org/dav/", "learner", "secret").isEmpty());
    }

    // A computer that joins later gets the whole history, the levels, the schedules and the own
    // book, including a history and an own book kept from before there were ids.
    void freshComputerGetsEverything_data() { servers_data(); }
    void freshComputerGetsEverything() {
        QFETCH(DavServer::Kind, kind);
        DavServer server(kind);
        QVERIFY2(server.isReady(), qPrintable(server.failure()));
        net::CurlFetcher fetcher;

        SyncComputer home([](const QString& folder, const QString& history, const QString& ownBookPath) {
            // An earlier version's files: lines without ids, the levels they set, an own book with
            // nobody's record of it.
            sql::Database book(folder + "/wd.cfg", sql::Database::Mode::OpenExisting);
            book.exec("update word set color = 255 where word = 'abstract'");
            book.exec("update word set color = 65280 where word = 'abundant'");
            sql::Database db(history, sql::Database::Mode::Create);
            db.exec("create table answers(at integer not null, word text not null, level_before integer, "
                    "level_after integer, known integer not null, source text not null default 'review', "
                    "grade integer)");
            db.exec(QStringLiteral("insert into answers values (%1, 'abstract', null, 255, 0, 'review', 1)")
                        .arg(Base - 24 * 60 * Minute));
            db.exec(
                QStringLiteral("insert into answers values (%1, 'abundant', null, 65280, 1, 'menu', null)")
                    .arg(Base - 24 * 60 * Minute + Minute));
            addBookEntries(*openOwnBook(ownBookPath), {{"academic", "学术的", {}, "A", {}}});
        });
        home.answer("ability", Answer::NotKnown, Base);
        home.answer("ability", Answer::Known, Base + 10 * Minute);
        home.setLevel("absorb", 0xFF0000, Base + 11 * Minute);
        home.putInOwnBook("aboard");
        const SyncReport first = home.sync(fetcher, settingsOf(server));
        QVERIFY2(first.ok(), qPrintable(first.result.message));
        QCOMPARE(first.sent, 7); // two old lines, three new ones, the old own book word and the new one

        SyncComputer work;
        const SyncReport joined = work.sync(fetcher, settingsOf(server));
        QVERIFY2(joined.ok(), qPrintable(joined.result.message));
        QCOMPARE(joined.received, 7);
        QCOMPARE(work.state(), home.state());
        QVERIFY(work.session().ownBook().holds("academic"));
        QCOMPARE(work.session().levels().memoryOf("abstract").level, QVariant(255));

        // Nothing new: nothing moves either way.
        const SyncReport again = work.sync(fetcher, settingsOf(server));
        QVERIFY(again.ok());
        QCOMPARE(again.received + again.sent, 0);
        QCOMPARE(home.sync(fetcher, settingsOf(server)).received, 0);
    }

    // Two computers answer offline, interleaved, then sync both ways in either order: both end
    // identical, and as one computer that had given every answer in time order.
    void interleavedOfflineAnswers_data() {
        QTest::addColumn<DavServer::Kind>("kind");
        QTest::addColumn<bool>("homeFirst");
        for (const auto& [name, kind] :
             {std::pair{"Apache", DavServer::Kind::Apache}, std::pair{"rclone", DavServer::Kind::Rclone}}) {
            QTest::addRow("%s, home first", name) << kind << true;
            QTest::addRow("%s, work first", name) << kind << false;
        }
    }
    void interleavedOfflineAnswers() {
        QFETCH(DavServer::Kind, kind);
        QFETCH(bool, homeFirst);
        DavServer server(kind);
        QVERIFY2(server.isReady(), qPrintable(server.failure()));
        net::CurlFetcher fetcher;

        SyncComputer computers[2];
        SyncComputer one; // the same learner with one computer only
        for (const Step& step : interleavedDay()) {
            take(computers[step.computer], step);
            take(one, step);
        }
        // The own book: each puts a word in; work takes out the one home put in, later.
        computers[0].putInOwnBook("able");
        one.putInOwnBook("able");
        computers[1].putInOwnBook("absence");
        one.putInOwnBook("absence");
        computers[1].putInOwnBook("able");
        computers[1].takeOutOfOwnBook("able");
        one.takeOutOfOwnBook("able");

        SyncComputer& first = computers[homeFirst ? 0 : 1];
        SyncComputer& second = computers[homeFirst ? 1 : 0];
        for (SyncComputer* computer : {&first, &second, &first}) {
            const SyncReport report = computer->sync(fetcher, settingsOf(server));
            QVERIFY2(report.ok(), qPrintable(report.result.message));
        }
        QCOMPARE(computers[0].state(), computers[1].state());
        QCOMPARE(computers[0].state(), one.state());
    }

    // Parameters fitted on one computer reach the other like an answer, in a segment of their own:
    // both then schedule every word with them, answers given before and after alike, and the later
    // of two computers' fits wins on both.
    void parametersFollowTheLearner_data() { servers_data(); }
    void parametersFollowTheLearner() {
        QFETCH(DavServer::Kind, kind);
        DavServer server(kind);
        QVERIFY2(server.isReady(), qPrintable(server.failure()));
        net::CurlFetcher fetcher;

        fsrs::Weights fitted = fsrs::defaultWeights();
        fitted[2] = 5.5;
        fitted[8] = 1.5;
        fitted[20] = 0.3;
        fsrs::Weights later = fitted;
        later[2] = 1.9;

        SyncComputer computers[2];
        SyncComputer one;      // the same learner with one computer only
        SyncComputer defaults; // and one that never fitted the model
        for (const Step& step : interleavedDay()) {
            take(computers[step.computer], step);
            take(one, step);
            take(defaults, step);
        }
        const QDateTime fitAt = QDateTime::fromMSecsSinceEpoch(Base + 4 * 24 * 60 * Minute);
        computers[0].history().recordParameters(fitted, fitAt);
        one.history().recordParameters(fitted, fitAt);
        for (SyncComputer* computer : {&computers[0], &computers[1], &computers[0]}) {
            const SyncReport report = computer->sync(fetcher, settingsOf(server));
            QVERIFY2(report.ok(), qPrintable(report.result.message));
        }
        QCOMPARE(computers[1].history().memoryParameters(), fitted);
        QCOMPARE(computers[0].state(), computers[1].state());
        QCOMPARE(computers[1].state(), one.state());
        QVERIFY(computers[1].state() != defaults.state());

        // Answers after the fit, on both; then work fits again, later: its parameters win on both.
        for (SyncComputer* computer : {&computers[0], &one})
            computer->answer("absorb", Answer::Known, Base + 5 * 24 * 60 * Minute);
        for (SyncComputer* computer : {&computers[1], &one})
            computer->history().recordParameters(later, QDateTime::fromMSecsSinceEpoch(Base + 6 * 24 * 60 * Minute));
        for (SyncComputer* computer : {&computers[1], &computers[0], &computers[1]}) {
            const SyncReport report = computer->sync(fetcher, settingsOf(server));
            QVERIFY2(report.ok(), qPrintable(report.result.message));
        }
        QCOMPARE(computers[0].history().memoryParameters(), later);
        QCOMPARE(computers[0].state(), computers[1].state());
        QCOMPARE(computers[0].state(), one.state());
    }

    // A computer that restores an older backup gets its own later events back from the server at the
    // next sync, like another computer's, and what it does after the restore reaches the others
    // without taking the place of anything on the server.
    void aRestoredComputerGetsItsLaterEventsBack_data() { servers_data(); }
    void aRestoredComputerGetsItsLaterEventsBack() {
        QFETCH(DavServer::Kind, kind);
        DavServer server(kind);
        QVERIFY2(server.isReady(), qPrintable(server.failure()));
        net::CurlFetcher fetcher;

        SyncComputer home;
        home.answer("ability", Answer::NotKnown, Base);
        home.putInOwnBook("aboard");
        QVERIFY(home.sync(fetcher, settingsOf(server)).ok());
        const QString backups = backup::backupsFolder(home.historyPath());
        const std::vector<backup::LearnerFile> files =
            backup::learnerFiles(home.session().shelf(), home.historyPath());
        const backup::BackupInfo older =
            backup::writeBackup(backups, backup::BackupSources(files, {home.session().shelf().store()}),
                                backup::Kind::Daily, QDateTime::fromMSecsSinceEpoch(Base + Minute));
        home.answer("ability", Answer::Known, Base + 10 * Minute);
        home.answer("absorb", Answer::Hard, Base + 11 * Minute);
        home.putInOwnBook("absence");
        QVERIFY(home.sync(fetcher, settingsOf(server)).ok());
        const QString oldId = home.history().installId();
        const QMap<qint64, int> sentBefore = eventsOnServer(server, oldId);

        home.restart([&] {
            backup::stageRestore(older, files, backups);
            QVERIFY(backup::finishRestore(backups));
        });
        QCOMPARE(home.history().history().size(), size_t(1));
        QVERIFY(!home.session().ownBook().holds("absence"));
        QVERIFY(home.history().installId() != oldId);
        home.answer("abstract", Answer::Easy, Base + 20 * Minute);

        const SyncReport report = home.sync(fetcher, settingsOf(server));
        QVERIFY2(report.ok(), qPrintable(report.result.message));
        QCOMPARE(report.received, 3); // the two answers and the own word given after the backup
        QCOMPARE(report.sent, 1);
        QCOMPARE(eventsOnServer(server, oldId), sentBefore);
        QCOMPARE(eventsOnServer(server, home.history().installId()).size(), 1);
        QVERIFY(home.session().ownBook().holds("absence"));

        SyncComputer work; // joins later: it sees what home sees
        QVERIFY(work.sync(fetcher, settingsOf(server)).ok());
        QCOMPARE(work.state(), home.state());
        QCOMPARE(home.history().history().size(), size_t(4));
    }

    // A sync the server leaves in the middle, before a request or after it with its answer lost, at
    // every request of a sync: nothing is lost, and the next sync completes with every event once.
    void serverGoesAwayMidSync_data() {
        QTest::addColumn<DavServer::Kind>("kind");
        QTest::addColumn<int>("cutAt");
        QTest::addColumn<CuttingFetcher::Cut>("cut");
        for (const auto& [name, kind] :
             {std::pair{"Apache", DavServer::Kind::Apache}, std::pair{"rclone", DavServer::Kind::Rclone}}) {
            for (int cutAt = 1; cutAt <= 7; ++cutAt) {
                QTest::addRow("%s, before request %d", name, cutAt)
                    << kind << cutAt << CuttingFetcher::Cut::Before;
                QTest::addRow("%s, answer %d lost", name, cutAt)
                    << kind << cutAt << CuttingFetcher::Cut::AnswerLost;
            }
        }
    }
    void serverGoesAwayMidSync() {
        QFETCH(DavServer::Kind, kind);
        QFETCH(int, cutAt);
        QFETCH(CuttingFetcher::Cut, cut);
        DavServer server(kind);
        QVERIFY2(server.isReady(), qPrintable(server.failure()));
        net::CurlFetcher fetcher;

        SyncComputer computers[2];
        for (const Step& step : interleavedDay())
            take(computers[step.computer], step);
        const SyncReport first = computers[0].sync(fetcher, settingsOf(server));
        QVERIFY2(first.ok(), qPrintable(first.result.message + QLatin1Char('\n') + first.result.details));

        CuttingFetcher leaving(cutAt, cut);
        const SyncReport cutOff = computers[1].sync(leaving, settingsOf(server));
        if (!cutOff.ok())
            QVERIFY2(!cutOff.result.message.isEmpty(), "a failure says why");

        for (SyncComputer* computer : {&computers[1], &computers[0]}) {
            const SyncReport report = computer->sync(fetcher, settingsOf(server));
            QVERIFY2(report.ok(), qPrintable(report.result.message));
        }
        QCOMPARE(computers[0].state(), computers[1].state());
        QCOMPARE(computers[1].history().history().size(), interleavedDay().size());
        for (SyncComputer& computer : computers) {
            const QMap<qint64, int> sent = eventsOnServer(server, computer.history().installId());
            QVERIFY(!sent.isEmpty());
            for (auto it = sent.cbegin(); it != sent.cend(); ++it)
                QVERIFY2(it.value() == 1,
                         qPrintable(QStringLiteral("event %1 sent %2 times").arg(it.key()).arg(it.value())));
        }
    }

    // The same with the syncing process killed after each of its requests.
    void killedMidSync_data() {
        QTest::addColumn<int>("killAfter");
        for (int killAfter = 1; killAfter <= 7; ++killAfter)
            QTest::addRow("after request %d", killAfter) << killAfter;
    }
    void killedMidSync() {
        QFETCH(int, killAfter);
        DavServer server(DavServer::Kind::Apache);
        QVERIFY2(server.isReady(), qPrintable(server.failure()));
        net::CurlFetcher fetcher;

        SyncComputer computers[2];
        for (const Step& step : interleavedDay())
            take(computers[step.computer], step);
        computers[0].putInOwnBook("able");
        QVERIFY(computers[0].sync(fetcher, settingsOf(server)).ok());
        computers[1].session().ownBook().seedHistory();

        QProcess sync;
        sync.start(QCoreApplication::applicationDirPath() + "/kzw_sync_once",
                   {computers[1].historyPath(), server.url("kzw/"), DavServer::User, DavServer::Password,
                    QString::number(killAfter)});
        QVERIFY(sync.waitForFinished(30000));
        QCOMPARE(sync.exitStatus(), QProcess::CrashExit);

        for (SyncComputer* computer : {&computers[1], &computers[0]}) {
            const SyncReport report = computer->sync(fetcher, settingsOf(server));
            QVERIFY2(report.ok(), qPrintable(report.result.message));
        }
        QCOMPARE(computers[0].state(), computers[1].state());
        QCOMPARE(computers[1].history().history().size(), interleavedDay().size());
        QVERIFY(computers[1].session().ownBook().holds("able"));
        for (SyncComputer& computer : computers) {
            const QMap<qint64, int> sent = eventsOnServer(server, computer.history().installId());
            for (auto it = sent.cbegin(); it != sent.cend(); ++it)
                QCOMPARE(it.value(), 1);
        }
    }

    // A server that refuses: a clear message, and nothing changes here or there.
    void refusalsChangeNothing_data() {
        QTest::addColumn<DavServer::Kind>("kind");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("failure");
        QTest::addColumn<QString>("says");
        for (const auto& [name, kind] :
             {std::pair{"Apache", DavServer::Kind::Apache}, std::pair{"rclone", DavServer::Kind::Rclone}}) {
            QTest::addRow("%s, wrong password", name) << kind << "kzw/"
                                                      << "wrong" << int(DavFailure::Login) << "用户名或密码";
            QTest::addRow("%s, read-only folder", name)
                << kind << "readonly/" << DavServer::Password << int(DavFailure::Permission) << "权限";
        }
    }
    void refusalsChangeNothing() {
        QFETCH(DavServer::Kind, kind);
        QFETCH(QString, folder);
        QFETCH(QString, password);
        QFETCH(int, failure);
        QFETCH(QString, says);
        DavServer server(kind);
        QVERIFY2(server.isReady(), qPrintable(server.failure()));
        net::CurlFetcher fetcher;
        SyncComputer computer;
        computer.answer("ability", Answer::Known, Base);
        const QStringList before = computer.state();
        const QStringList serverFiles = filesUnder(server.diskPath(""));

        const SyncReport report = computer.sync(fetcher, {server.url(folder), DavServer::User, password});
        QCOMPARE(int(report.result.failure), failure);
        QVERIFY2(report.result.message.contains(says), qPrintable(report.result.message));
        QCOMPARE(computer.state(), before);
        QCOMPARE(computer.history().unsentEvents(100).size(), std::size_t(1)); // still to be sent
        QCOMPARE(filesUnder(server.diskPath("")), serverFiles);
    }

    // A server whose certificate nobody here trusts: no request goes through, the message says so,
    // and this computer's events stay unsent.
    void untrustedCertificate() {
        DavServer server(DavServer::Kind::Rclone, true);
        QVERIFY2(server.isReady(), qPrintable(server.failure()));
        QVERIFY(server.url("kzw/").startsWith("https://"));
        net::CurlFetcher fetcher;
        SyncComputer computer;
        computer.answer("ability", Answer::Known, Base);
        const QStringList before = computer.state();
        const QStringList serverFiles = filesUnder(server.diskPath(""));
        const SyncReport report = computer.sync(fetcher, settingsOf(server));
        QCOMPARE(report.result.failure, DavFailure::Certificate);
        QVERIFY2(report.result.message.contains("证书"), qPrintable(report.result.message));
        QCOMPARE(computer.state(), before);
        QCOMPARE(computer.history().unsentEvents(100).size(), std::size_t(1));
        QCOMPARE(filesUnder(server.diskPath("")), serverFiles);
    }

    // Names a server makes up to climb out of the folder are never followed, and a sync writes
    // nothing but the history.
    void climbingNamesWriteNothingOutside() {
        const QByteArray listing =
            "<?xml version=\"1.0\"?><D:multistatus xmlns:D=\"DAV:\">"
            "<D:response><D:href>/kzw/</D:href><D:propstat><D:prop><D:resourcetype><D:collection/>"
            "</D:resourcetype></D:prop></D:propstat></D:response>"
            "<D:response><D:href>/kzw/../../etc/</D:href><D:propstat><D:prop><D:resourcetype><D:collection/>"
            "</D:resourcetype></D:prop></D:propstat></D:response></D:multistatus>";
        test::RawHttpServer server(
            [&](const QByteArray&, const QByteArray&, const test::RawHttpServer::Write& write) {
                write("HTTP/1.1 207 Multi-Status\r\nContent-Type: application/xml\r\nContent-Length: " +
                      QByteArray::number(listing.size()) + "\r\n\r\n" + listing);
            });
        QTemporaryDir root;
        net::CurlFetcher fetcher;
        ProgressLog history(root.filePath("data/progress.db"));
        history.append(LevelChange{QDateTime::fromMSecsSinceEpoch(Base), "ability", {}, {}, Answer::Known});
        const QStringList before = filesUnder(root.path());
        const SyncReport report = syncHistory(fetcher, {server.url("/kzw/"), "learner", "secret"}, history);
        QCOMPARE(report.result.failure, DavFailure::Broken);
        QVERIFY2(report.result.message.contains(".."), qPrintable(report.result.message));
        QCOMPARE(filesUnder(root.path()), before);
        QCOMPARE(history.unsentEvents(100).size(), std::size_t(1));
    }

    // Servers that answer badly: a full disk, a redirect, a listing with an entity bomb. The sync
    // stops with the cause and this computer's events stay unsent.
    void misbehavingServers_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("failure");
        QTest::newRow("full disk") << QByteArray(
                                          "HTTP/1.1 507 Insufficient Storage\r\nContent-Length: 0\r\n\r\n")
                                   << int(DavFailure::Full);
        QTest::newRow("redirect") << QByteArray("HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:1/\r\n"
                                                "Content-Length: 0\r\n\r\n")
                                  << int(DavFailure::Redirect);
        const QByteArray bomb = "<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY a \"aaaaaaaaaa\">"
                                "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
                                "<D:multistatus xmlns:D=\"DAV:\"><D:response><D:href>&b;</D:href>"
                                "</D:response></D:multistatus>";
        QTest::newRow("entity bomb") << "HTTP/1.1 207 Multi-Status\r\nContent-Type: application/xml\r\n"
                                        "Content-Length: " +
                                            QByteArray::number(bomb.size()) + "\r\n\r\n" + bomb
                                     << int(DavFailure::Broken);
    }
    void misbehavingServers() {
        QFETCH(QByteArray, reply);
        QFETCH(int, failure);
        test::RawHttpServer server([&](const QByteArray&, const QByteArray&,
                                       const test::RawHttpServer::Write& write) { write(reply); });
        net::CurlFetcher fetcher;
        SyncComputer computer;
        computer.answer("ability", Answer::Known, Base);
        const QStringList before = computer.state();
        const SyncReport report = computer.sync(fetcher, {server.url("/kzw/"), "learner", "secret"});
        QCOMPARE(int(report.result.failure), failure);
        QVERIFY(!report.result.message.isEmpty());
        QCOMPARE(computer.state(), before);
        QCOMPARE(computer.history().unsentEvents(100).size(), std::size_t(1));
    }

    // A segment that fails its checksum, or is no segment at all, is skipped with a message; the
    // others are merged, and it is never read again.
    void badSegmentIsSkipped() {
        DavServer server(DavServer::Kind::Apache);
        QVERIFY2(server.isReady(), qPrintable(server.failure()));
        net::CurlFetcher fetcher;
        SyncComputer home;
        home.answer("ability", Answer::NotKnown, Base);
        QVERIFY(home.sync(fetcher, settingsOf(server)).ok());
        home.answer("absorb", Answer::NotKnown, Base + Minute);
        QVERIFY(home.sync(fetcher, settingsOf(server)).ok());

        // The first of home's two segments is damaged on the server: one byte of a word changed.
        const QString origin = home.history().installId();
        QFile first(server.diskPath(QStringLiteral("kzw/%1/1.log").arg(origin)));
        QVERIFY(first.open(QIODevice::ReadWrite));
        QByteArray bytes = first.readAll();
        bytes.replace("ability", "abilitz");
        first.seek(0);
        first.write(bytes);
        first.close();
        // And a stranger's folder holds something that is no segment.
        QDir(server.diskPath("kzw")).mkpath(QString(32, 'e'));
        QFile junk(server.diskPath(QStringLiteral("kzw/%1/1.log").arg(QString(32, 'e'))));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("<html>not a segment</html>");
        junk.close();

        SyncComputer work;
        const SyncReport report = work.sync(fetcher, settingsOf(server));
        QVERIFY2(report.ok(), qPrintable(report.result.message));
        QCOMPARE(report.received, 1);
        QCOMPARE(report.skipped.size(), 2);
        QVERIFY2(report.skipped.join('\n').contains(origin + "/1.log"),
                 qPrintable(report.skipped.join('\n')));
        QCOMPARE(work.session().levels().memoryOf("absorb").level, QVariant(255));
        QVERIFY(!work.history().scheduleOf("abilitz"));
        QCOMPARE(work.sync(fetcher, settingsOf(server)).skipped.size(), 0);
    }

    // A normal day: a few hundred answers on each of three computers, each syncing once, stays
    // within 20 requests a sync.
    void aDayTakesFewRequests() {
        DavServer server(DavServer::Kind::Rclone);
        QVERIFY2(server.isReady(), qPrintable(server.failure()));
        net::CurlFetcher fetcher;
        SyncComputer computers[3];
        for (SyncComputer& computer : computers)
            QVERIFY(computer.sync(fetcher, settingsOf(server)).ok());
        for (int day = 0; day < 2; ++day) {
            for (int i = 0; i < 300; ++i)
                computers[i % 3].answer(SyncComputer::words()[i % 10], Answer(1 + i % 4),
                                        Base + day * 24 * 60 * Minute + i * Minute);
            for (SyncComputer& computer : computers) {
                CuttingFetcher counting;
                const SyncReport report = computer.sync(counting, settingsOf(server));
                QVERIFY2(report.ok(), qPrintable(report.result.message));
                QVERIFY2(counting.requests <= 20, qPrintable(QString::number(counting.requests)));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestSyncRun)
#include "tst_syncrun.moc"
