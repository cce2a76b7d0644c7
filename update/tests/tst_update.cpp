// The online update against a local server, in a temporary install folder, with a key pair the
// release tool makes at test time: what is offered, what is refused, and what reaches the disk.
#include "net/curlfetch.h"
#include "testsupport/httpserver.h"
#include "update/installer.h"
#include "update/updateinfo.h"
#include "update/updater.h"
#include "update/version.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <httplib.h>

#include <chrono>
#include <mutex>
#include <thread>

using namespace kzw;
using namespace kzw::update;

// Lets the data tables of check and badDownloads hold an Outcome as a column, since Qt Test stores
// column values by meta type.
Q_DECLARE_METATYPE(Outcome)

namespace {

// A missing or unreadable file gives an empty array, just as an empty file does. A vanished
// program file therefore shows up as a failed comparison with m_oldProgram.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces what the file held, and is true only when it opened and took the full length. Callers
// wrap it in QVERIFY so that a test does not go on with half a fixture.
bool writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Runs the release tool; its standard output.
QString release(const QStringList& arguments) {
    QProcess tool;
    tool.start(QStringLiteral(KZW_RELEASE_TOOL), arguments);
    // Failure travels in the returned text: callers look for the "FAILED" prefix. A tool that does
    // not start or runs beyond 30 seconds gets the prefix too, even with nothing on its standard
    // error.
    if (!tool.waitForFinished(30000) || tool.exitCode() != 0)
        return QStringLiteral("FAILED: ") + QString::fromUtf8(tool.readAllStandardError());
    return QString::fromUtf8(tool.readAllStandardOutput());
}

// A server of the files a test puts on it; paths can answer slowly, with more bytes than the file,
// or only with credentials.
class UpdateServer {
public:
    // One pattern catches every GET path, so serve looks up what exists when the request comes and
    // a test can change the answers between requests. The handler runs on the server's threads,
    // which is why the maps and the login are guarded by m_mutex.
    UpdateServer()
        : m_server([this](httplib::Server& server) {
            server.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
                serve(request, response);
            });
        }) {}
    QString url(const QString& path) const { return m_server.url(path); }
    // A second put on the same path replaces the first. badDownloads uses this to swap the good
    // program that init put there for a damaged one.
    void put(const QString& path, const QByteArray& bytes) {
        std::lock_guard lock(m_mutex);
        m_files[path.toStdString()] = bytes.toStdString();
    }
    // Only marks the path. The bytes still have to come from put, otherwise serve answers 404
    // before it looks at the mark.
    void trickle(const QString& path) {
        std::lock_guard lock(m_mutex);
        m_trickle.insert(path.toStdString());
    }
    // The path answers 302 to `target` (on the same server) instead of its file.
    void redirect(const QString& path, const QString& target) {
        std::lock_guard lock(m_mutex);
        m_redirects[path.toStdString()] = target.toStdString();
    }
    // Holds for the whole server, not for one path. An empty user, the initial state, means that
    // no login is asked for.
    void requireLogin(const std::string& user, const std::string& password) {
        std::lock_guard lock(m_mutex);
        m_user = user;
        m_password = password;
    }

private:
    // The order decides which answer wins: a redirect, then the login, then 404, then the trickle,
    // and last the whole file. With a login set, even an unknown path therefore answers 401 until
    // the credentials are right.
    void serve(const httplib::Request& request, httplib::Response& response) {
        std::string body;
        bool found = false;
        bool trickle = false;
        {
            // Everything shared is read, and the body copied, inside this block. The answer is
            // then built without the lock, so sending a large file does not hold up a test that
            // calls put.
            std::lock_guard lock(m_mutex);
            if (const auto moved = m_redirects.find(request.path); moved != m_redirects.end()) {
                response.set_redirect(moved->second, 302);
                return;
            }
            if (const auto file = m_files.find(request.path); file != m_files.end()) {
                body = file->second;
                found = true;
            }
            trickle = m_trickle.count(request.path) > 0;
            if (!m_user.empty()) {
                // Basic authentication sends the Base64 of "user:password", so the whole header
                // can be compared as text without decoding it.
                const std::string expected =
                    "Basic " + QByteArray::fromStdString(m_user + ":" + m_password).toBase64().toStdString();
                if (request.get_header_value("Authorization") != expected) {
                    response.status = 401;
                    response.set_header("WWW-Authenticate", "Basic realm=\"update\"");
                    return;
                }
            }
        }
        if (!found) {
            response.status = 404;
            return;
        }
        if (trickle) {
            // A chunked answer carries no Content-Length, so the client cannot learn the size from
            // the headers. The provider runs after serve has returned, hence the captured copy of
            // body.
            response.set_chunked_content_provider(
                "application/octet-stream", [body](size_t offset, httplib::DataSink& sink) {
                    if (offset >= body.size())
                        return false;
                    // One byte every 400 ms is 2.5 bytes per second. The new program of 200020
                    // bytes would take about 22 hours, so a test on a trickled path ends through a
                    // speed limit or a cancel, not because the file is complete.
                    std::this_thread::sleep_for(std::chrono::milliseconds(400));
                    return sink.write(body.data() + offset, 1);
                });
            return;
        }
        response.set_content(body, "application/octet-stream");
    }

    std::mutex m_mutex;
    std::map<std::string, std::string> m_files;
    std::set<std::string> m_trickle;
    std::map<std::string, std::string> m_redirects;
    std::string m_user;
    std::string m_password;
    kzw::test::TestHttpServer m_server; // last: it stops before what its handler reads goes
};

const QString InfoPath = QStringLiteral("/soft/word/update.inf");
// signedInfo signs the address made from this path, so put, trickle and redirect on it act on the
// very download that an offer names.
const QString ProgramPath = QStringLiteral("/soft/word/kzw-1.4");

} // namespace

// The key pairs and the new program are made once and shared by the tests. The install folder and
// the server are made anew for each test and each data row, so no state file, redirect or login
// carries over. Most tests put an information file on the server, run an Updater through checkNow
// and downloadNow, then compare the outcome and what is left on disk.
class TestUpdate : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(m_keys.isValid());
        // The release tool makes the key pairs: nothing secret lives in the repository.
        for (const char* name : {"release", "other"}) {
            // settings() trusts only the "release" key. The "other" pair is just as well formed,
            // so a file signed with it can fail on nothing but the key.
            const QString output = release(
                {"keygen", m_keys.filePath(QString(name) + ".key"), m_keys.filePath(QString(name) + ".pub")});
            QVERIFY2(!output.startsWith("FAILED"), qPrintable(output));
        }
        // The tool writes the public key as Base64 text, while UpdateSettings takes the raw 32
        // bytes. The trim drops the line end.
        m_publicKey = QByteArray::fromBase64(readAll(m_keys.filePath("release.pub")).trimmed());
        QCOMPARE(m_publicKey.size(), 32);
        // The private key file must not be readable by the group or by others.
        QCOMPARE(QFile(m_keys.filePath("release.key")).permissions() & (QFile::ReadGroup | QFile::ReadOther),
                 QFileDevice::Permissions());
        // A script that prints "new", followed by one long shell comment, 19 + 200000 + 1 = 200020
        // bytes in all. The padding leaves the output alone but makes downloading and copying take
        // long enough to be interrupted.
        m_newProgram = QByteArray("#!/bin/sh\necho new\n") + QByteArray(200000, '#') + '\n';
        QVERIFY(writeAll(m_keys.filePath("kzw-1.4"), m_newProgram));
    }

    void init() {
        // The folder has to exist before program() can name a file in it.
        m_install = std::make_unique<QTemporaryDir>();
        m_server = std::make_unique<UpdateServer>();
        m_oldProgram = "#!/bin/sh\necho old\n";
        QVERIFY(writeAll(program(), m_oldProgram));
        // A freshly written file has no execute bit. The installed program starts out as one that
        // can be run, as it would be on a real machine.
        QFile(program()).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                        QFile::ReadGroup | QFile::ExeGroup);
        m_server->put(ProgramPath, m_newProgram);
    }
    void cleanup() {
        // Qt Test calls this after a failed test as well, so the next one still starts with a new
        // folder and server.
        m_server.reset();
        m_install.reset();
    }

    void versions_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order");
        QTest::newRow("1.10 is newer than 1.9") << "1.10"
                                                << "1.9" << 1;
        QTest::newRow("equal") << "1.3"
                               << "1.3" << 0;
        QTest::newRow("a missing part is 0") << "1.3"
                                             << "1.3.0" << 0;
        QTest::newRow("older") << "1.2.9"
                               << "1.3" << -1;
        QTest::newRow("2 over 1.99") << "2"
                                     << "1.99" << 1;
    }
    void versions() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        // Only the sign of compareVersions counts, so its result is clamped to -1, 0 or 1. The
        // first row would come out the other way round if versions were compared as text, where
        // "1.10" sorts before "1.9".
        QCOMPARE(qBound(-1, compareVersions(a, b), 1), order);
    }

    // What a check makes of an information file.
    void check_data() {
        // An empty tamper leaves the signed file as the tool made it, and an empty seen means that
        // no state is stored beforehand. The versions are measured against 1.3, the current
        // version in settings().
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("tamper");
        QTest::addColumn<QString>("seen");
        QTest::addColumn<Outcome>("outcome");
        QTest::newRow("newer: offered") << "1.4"
                                        << ""
                                        << "" << Outcome::Offer;
        QTest::newRow("1.10 over 1.3: offered") << "1.10"
                                                << ""
                                                << "" << Outcome::Offer;
        QTest::newRow("same version: no update") << "1.3"
                                                 << ""
                                                 << "" << Outcome::NoUpdate;
        QTest::newRow("older: no update") << "1.2"
                                          << ""
                                          << "" << Outcome::NoUpdate;
        QTest::newRow("a flipped bit") << "1.4"
                                       << "flip"
                                       << "" << Outcome::Rejected;
        QTest::newRow("signed by another key") << "1.4"
                                               << "other key"
                                               << "" << Outcome::Rejected;
        QTest::newRow("no signature") << "1.4"
                                      << "unsigned"
                                      << "" << Outcome::Rejected;
        QTest::newRow("malformed signature") << "1.4"
                                             << "garbled"
                                             << "" << Outcome::Rejected;
        QTest::newRow("expired") << "1.4"
                                 << "expired"
                                 << "" << Outcome::Rejected;
        QTest::newRow("another product") << "1.4"
                                         << "product"
                                         << "" << Outcome::Rejected;
        // 1.4 is newer than the running 1.3, yet 1.5 was already seen, so a genuine but outdated
        // file is refused.
        QTest::newRow("an older one replayed") << "1.4"
                                               << ""
                                               << "1.5" << Outcome::Rejected;
        // Equal to the highest version seen is still fine. Otherwise a learner who put off an
        // update would not be offered it again.
        QTest::newRow("the same offer again") << "1.5"
                                              << ""
                                              << "1.5" << Outcome::Offer;
    }
    void check() {
        QFETCH(QString, version);
        QFETCH(QString, tamper);
        QFETCH(QString, seen);
        QFETCH(Outcome, outcome);
        // The wrong key, the past date and the foreign product go in before signing. The last two
        // thus carry a valid release signature, and only the checks on their fields can refuse
        // them. The changes below are made after signing.
        QByteArray info =
            signedInfo(version, tamper == "other key" ? "other" : "release",
                       tamper == "expired" ? QDate(2020, 1, 1) : QDate::currentDate().addDays(30),
                       tamper == "product" ? "someone-else" : "kzw");
        // Flips the lowest bit of the first digit of the size: 200020 becomes 300020. That is
        // still a well-formed number, so the signature check has to catch it.
        if (tamper == "flip")
            info[info.indexOf("size=") + 5] = char(info[info.indexOf("size=") + 5] ^ 0x01);
        else if (tamper == "unsigned")
            info = info.left(info.indexOf("signature="));
        else if (tamper == "garbled")
            info = info.left(info.indexOf("signature=")) + "signature=not*base64\n";
        // The temporary QSettings writes its file when it is destroyed at the end of this
        // statement, so the state is on disk before the Updater is made.
        if (!seen.isEmpty())
            QSettings(statePath(), QSettings::IniFormat).setValue("highestSeen", seen);
        m_server->put(InfoPath, info);
        Updater updater(settings(), std::make_shared<net::CurlFetcher>());
        const UpdateResult result = checkNow(updater, false);
        QCOMPARE(result.outcome, outcome);
        // A check leaves the program file alone, even when it ends in an offer.
        QCOMPARE(readAll(program()), m_oldProgram);
    }

    // Offered, agreed, downloaded, verified and installed; nothing else left in the folder.
    void newerVersionIsInstalled() {
        m_server->put(InfoPath, signedInfo("1.4"));
        Updater updater(settings(), std::make_shared<net::CurlFetcher>());
        const UpdateResult offer = checkNow(updater, false);
        QCOMPARE(offer.outcome, Outcome::Offer);
        // The offer alone records the version, before anything is downloaded. Later checks measure
        // replayed files against it.
        QCOMPARE(updater.highestSeen(), QStringLiteral("1.4"));
        QSignalSpy progress(&updater, &Updater::progress);
        const UpdateResult installed = downloadNow(updater, offer.info);
        QCOMPARE(installed.outcome, Outcome::Installed);
        QCOMPARE(readAll(program()), m_newProgram);
        QVERIFY(QFile(program()).permissions() & QFile::ExeOwner);
        // The folder holds the program and the state file, with no ".download" remaining.
        // signedInfo has to remove its own output for this list to match.
        QCOMPARE(QDir(m_install->path()).entryList(QDir::Files), (QStringList{"kzw", "update.state"}));
        QVERIFY(progress.count() > 0);
        QProcess run;
        run.start(program(), {});
        QVERIFY(run.waitForFinished(5000));
        QCOMPARE(run.readAllStandardOutput(), QByteArray("new\n"));
    }

    // A download that fails its checks changes nothing and leaves nothing behind.
    void badDownloads_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<Outcome>("outcome");
        QTest::newRow("a flipped bit") << "flip" << Outcome::Rejected;
        QTest::newRow("more than the signed size") << "longer" << Outcome::Rejected;
        QTest::newRow("shorter than the signed size") << "shorter" << Outcome::Rejected;
        QTest::newRow("a trickle") << "trickle" << Outcome::ConnectionLost;
        QTest::newRow("no file") << "missing" << Outcome::LostFile;
    }
    void badDownloads() {
        QFETCH(QString, fault);
        QFETCH(Outcome, outcome);
        m_server->put(InfoPath, signedInfo("1.4"));
        QByteArray served = m_newProgram;
        // The length stays right, so only the SHA-256 can tell. The byte in the middle lies in the
        // padding, where '#' (0x23) becomes '3' (0x33).
        if (fault == "flip")
            served[served.size() / 2] = char(served[served.size() / 2] ^ 0x10);
        else if (fault == "longer")
            served += "and then some";
        else if (fault == "shorter")
            served.chop(1);
        m_server->put(ProgramPath, fault == "missing" ? QByteArray() : served);
        if (fault == "missing")
            m_server->put(ProgramPath + "-gone", served); // the signed address itself answers 404
        if (fault == "trickle")
            m_server->trickle(ProgramPath);
        UpdateSettings s = settings();
        // For the trickle row: 2.5 bytes per second is far below 1000, so the transfer is given up
        // after about a second. The other rows come from the local machine at full speed.
        s.downloadLimits.lowSpeedBytesPerSecond = 1000;
        s.downloadLimits.lowSpeedSeconds = 1;
        Updater updater(s, std::make_shared<net::CurlFetcher>());
        UpdateResult offer = checkNow(updater, false);
        QCOMPARE(offer.outcome, Outcome::Offer);
        // The address is changed after the check has verified the signature. Nothing was put on
        // the "-missing" path, so the server answers 404 for it.
        if (fault == "missing")
            offer.info.url += "-missing";
        QCOMPARE(downloadNow(updater, offer.info).outcome, outcome);
        QCOMPARE(readAll(program()), m_oldProgram);
        QCOMPARE(QDir(m_install->path()).entryList(QDir::Files), (QStringList{"kzw", "update.state"}));
    }

    // A 302 is never followed, for the information file or the program file: the learner is told it
    // was a redirect, and nothing changes.
    void redirectsAreNotFollowed_data() {
        QTest::addColumn<QString>("moved");
        QTest::newRow("information file") << InfoPath;
        QTest::newRow("program file") << ProgramPath;
    }
    void redirectsAreNotFollowed() {
        QFETCH(QString, moved);
        m_server->put(InfoPath, signedInfo("1.4"));
        // The targets hold valid copies. An Updater that followed the redirect would end in an
        // offer or an installation, so the test cannot pass merely because the target is absent.
        m_server->put(InfoPath + ".elsewhere", signedInfo("1.4"));
        m_server->put(ProgramPath + ".elsewhere", m_newProgram);
        m_server->redirect(moved, moved + ".elsewhere");
        Updater updater(settings(), std::make_shared<net::CurlFetcher>());
        UpdateResult result = checkNow(updater, false);
        // For the program file the check has to succeed first, because the redirect is met only by
        // the download.
        if (moved == ProgramPath) {
            QCOMPARE(result.outcome, Outcome::Offer);
            result = downloadNow(updater, result.info);
        }
        QCOMPARE(result.outcome, Outcome::Redirected);
        QCOMPARE(readAll(program()), m_oldProgram);
        QStringList left = QDir(m_install->path()).entryList(QDir::Files);
        left.removeAll(QStringLiteral("update.state")); // written by the offer, when there was one
        // With the state file taken out of the list, both rows can be compared with the same
        // expectation.
        QCOMPARE(left, QStringList{"kzw"});
    }

    void cancelledHalfWay() {
        m_server->put(InfoPath, signedInfo("1.4"));
        m_server->trickle(ProgramPath);
        Updater updater(settings(), std::make_shared<net::CurlFetcher>());
        const UpdateResult offer = checkNow(updater, false);
        QSignalSpy finished(&updater, &Updater::downloadFinished);
        QSignalSpy progress(&updater, &Updater::progress);
        QVERIFY(updater.download(offer.info));
        QVERIFY(!updater.check(false)); // busy: nothing new starts
        // Waits until the progress signal reports more than 0, so that the cancel hits a running
        // transfer and not one that has yet to begin. The trickle keeps it from finishing first.
        QTRY_VERIFY_WITH_TIMEOUT(progress.count() > 0 && progress.last().at(0).toLongLong() > 0, 10000);
        updater.cancel();
        // A cancelled download still reports through downloadFinished, exactly once, so whoever
        // waits for that signal is not left hanging.
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
        QCOMPARE(finished.first().first().value<UpdateResult>().outcome, Outcome::Cancelled);
        QCOMPARE(readAll(program()), m_oldProgram);
        QVERIFY(!QFile::exists(program() + ".download"));
    }

    void missingInformationFile() {
        // init puts only the program file on the server, so the information file answers 404.
        Updater updater(settings(), std::make_shared<net::CurlFetcher>());
        QCOMPARE(checkNow(updater, false).outcome, Outcome::NoInformationFile);
    }

    // A server that wants a login: asked for, then given for the next request only.
    void passwordRequest() {
        m_server->put(InfoPath, signedInfo("1.4"));
        m_server->requireLogin("learner", "secret");
        Updater updater(settings(), std::make_shared<net::CurlFetcher>());
        QCOMPARE(checkNow(updater, false).outcome, Outcome::PasswordRequest);
        updater.setCredentials("learner", "secret");
        QCOMPARE(checkNow(updater, false).outcome, Outcome::Offer);
        // The credentials served one request. The same Updater has to be given them again, or it
        // ends in a password request once more.
        QCOMPARE(checkNow(updater, false).outcome, Outcome::PasswordRequest); // not kept
        QVERIFY(!readAll(statePath()).contains("secret"));
    }

    // Server down: the check says so; the automatic check stays quiet and tries again much later.
    void serverDown() {
        UpdateSettings s = settings();
        // Nothing normally listens on port 1 of the local machine, so the connection is refused at
        // once instead of running into a timeout.
        s.infoUrl = QStringLiteral("http://127.0.0.1:1/soft/word/update.inf");
        Updater updater(s, std::make_shared<net::CurlFetcher>());
        QCOMPARE(checkNow(updater, false).outcome, Outcome::HostUnreachable);

        bool online = false;
        // The lambda holds online by reference, so the test can switch the connection on later
        // without making a new AutomaticCheck.
        AutomaticCheck automatic(updater, [&online] { return online; });
        QCOMPARE(automatic.timer()->interval(), 10000);
        QVERIFY(automatic.timer()->isActive());
        QSignalSpy checked(&updater, &Updater::checked);
        // Emits the timer's signal by hand, which spares the test the 10 seconds of the first
        // interval.
        QMetaObject::invokeMethod(automatic.timer(), "timeout"); // a tick while offline
        // Gives the event loop time to deliver a result, in case the offline tick did start a
        // check.
        QTest::qWait(50);
        QCOMPARE(checked.count(), 0);
        online = true;
        QMetaObject::invokeMethod(automatic.timer(), "timeout");
        QTRY_COMPARE(checked.count(), 1);
        QVERIFY(checked.first().first().value<UpdateResult>().automatic);
        // After the failed automatic check the interval grows from 10 seconds to 1000, nearly 17
        // minutes.
        QCOMPARE(automatic.timer()->interval(), 1000000);
        QVERIFY(automatic.timer()->isActive());
    }

    void notConfigured() {
        UpdateSettings s = settings();
        s.infoUrl.clear();
        Updater updater(s, std::make_shared<net::CurlFetcher>());
        QVERIFY(!updater.isConfigured());
        QVERIFY(!updater.check(false));
        // The connection is reported as up, so the missing address alone keeps the timer from
        // running.
        AutomaticCheck automatic(updater, [] { return true; });
        QVERIFY(!automatic.timer()->isActive());
    }

    // Killed at any moment of an installation, the program file is the old one or the new one,
    // whole, and it starts.
    void killDuringInstallation() {
        const QString first = m_install->filePath("first");
        const QString second = m_install->filePath("second");
        // Both sources are written without an execute bit. That the program starts after a kill
        // therefore also shows that installing set its permissions.
        QVERIFY(writeAll(first, m_oldProgram));
        QVERIFY(writeAll(second, m_newProgram));
        for (int round = 0; round < 20; ++round) {
            QProcess probe;
            probe.start(QStringLiteral(KZW_INSTALL_PROBE), {program(), first, second});
            // The probe prints a number after each finished installation. Its first output means
            // that one has gone through and the loop is running, so the kill falls into a later
            // round.
            QVERIFY(probe.waitForReadyRead(10000));
            // The upper bound is exclusive, so the pause is 1 to 39 ms. Different pauses over 20
            // rounds spread the kills over different steps of the installation.
            QTest::qWait(int(QRandomGenerator::global()->bounded(1, 40)));
            // The probe gets no chance to tidy up. A download file it leaves behind is removed by
            // the next probe at the start of its loop, since QFile::copy does not overwrite.
            probe.kill();
            probe.waitForFinished();
            const QByteArray now = readAll(program());
            // The only valid lengths are 19 and 200020 bytes. The size is printed on failure
            // because anything else points to a partly written file.
            QVERIFY2(now == m_oldProgram || now == m_newProgram, qPrintable(QString::number(now.size())));
            QProcess run;
            run.start(program(), {});
            QVERIFY(run.waitForFinished(5000));
            QCOMPARE(run.exitStatus(), QProcess::NormalExit);
            QCOMPARE(run.exitCode(), 0);
        }
    }

private:
    // This and the helpers built on it work only between init and cleanup, while m_install is set.
    QString program() const { return m_install->filePath("kzw"); }
    QString statePath() const { return m_install->filePath("update.state"); }

    // The common starting point: version 1.3 is installed and the release key is trusted. Tests
    // change their copy before they hand it to an Updater.
    UpdateSettings settings() const {
        UpdateSettings s;
        s.infoUrl = m_server->url(InfoPath);
        s.publicKey = m_publicKey;
        s.currentVersion = QStringLiteral("1.3");
        s.program = program();
        s.statePath = statePath();
        return s;
    }

    QByteArray signedInfo(const QString& version, const QString& key = "release",
                          const QDate& expires = QDate::currentDate().addDays(30),
                          const QString& product = "kzw") {
        // The tool writes into the install folder, so the file is read and removed again before a
        // test lists that folder.
        const QString out = m_install->filePath("update.inf.made");
        const QString output =
            release({"sign", "--key", m_keys.filePath(key + ".key"), "--version", version, "--url",
                     m_server->url(ProgramPath), "--file", m_keys.filePath("kzw-1.4"), "--expires",
                     expires.toString(Qt::ISODate), "--product", product, "--out", out});
        const QByteArray info = readAll(out);
        QFile::remove(out);
        // A failure here is only a warning. The test goes on with whatever was read, and its
        // outcome comparison then fails with the tool's message next to it.
        if (output.startsWith("FAILED"))
            qWarning("%s", qPrintable(output));
        return info;
    }

    static UpdateResult checkNow(Updater& updater, bool automatic) {
        // The spy has to exist before the check starts, or an early signal would be lost. A
        // refused check or one that takes over 15 seconds gives a default UpdateResult.
        QSignalSpy checked(&updater, &Updater::checked);
        if (!updater.check(automatic))
            return {};
        if (!checked.wait(15000))
            return {};
        return checked.first().first().value<UpdateResult>();
    }
    static UpdateResult downloadNow(Updater& updater, const UpdateInfo& info) {
        QSignalSpy finished(&updater, &Updater::downloadFinished);
        // The wait is reached only when the download was accepted, so a refused one returns at
        // once instead of after 30 seconds.
        if (!updater.download(info) || !finished.wait(30000))
            return {};
        return finished.first().first().value<UpdateResult>();
    }

    // Lives as long as the test object and holds both key pairs and the new program file, apart
    // from the install folder whose contents the tests compare.
    QTemporaryDir m_keys;
    QByteArray m_publicKey;
    QByteArray m_oldProgram;
    QByteArray m_newProgram;
    std::unique_ptr<QTemporaryDir> m_install;
    std::unique_ptr<UpdateServer> m_server;
};

// The tests need an event loop for signals and timers but no window system, so they also run on a
// machine without a display.
QTEST_GUILESS_MAIN(TestUpdate)
#include "tst_update.moc"
