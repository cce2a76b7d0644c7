// One running copy per user, checked with real processes.
#include "app/singleinstance.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using kzw::app::SingleInstance;

namespace {

// Root passes every file mode. As root the copies run without the capabilities that allow that,
// so they meet the files as an ordinary user does.
bool asRoot() {
    return ::geteuid() == 0;
}

// A root process gets its capabilities back on exec from the inheritable and bounding sets, so
// both are emptied. The uid stays 0, and the copies still own the files the test makes. The final
// "--" keeps setpriv from reading the program's arguments as its own.
const QStringList DroppedPrivileges{QStringLiteral("setpriv"), QStringLiteral("--bounding-set=-all"),
                                    QStringLiteral("--inh-caps=-all"), QStringLiteral("--")};
// The same numeric account that giveToOtherAccount() uses. Switching to it needs root, so the test
// using this skips otherwise.
const QStringList OtherAccount{QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"),
                               QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"),
                               QStringLiteral("--")};

// The mask strips the file type, so a regular file's 0100600 compares as 0600. A failed stat gives
// -1, which equals no mode. Links are followed, so a caller that cares must rule them out itself.
int modeOf(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

bool setMode(const QString& path, int mode) {
    return ::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0;
}

// Changing the owner needs root; callers ask asRoot() first.
bool giveToOtherAccount(const QString& path) {
    return ::chown(QFile::encodeName(path).constData(), 65534, 65534) == 0;
}

// A started program (the probe unless told) with its output gathered.
class Copy {
public:
    explicit Copy(const QProcessEnvironment& env, QStringList arguments = {},
                  QStringList command = asRoot() ? DroppedPrivileges : QStringList{},
                  const QString& program = QStringLiteral(KZW_PROBE)) {
        m_process.setProcessEnvironment(env);
        // The prefix, the program and its arguments form one list whose first entry is what gets
        // started. As root, that is setpriv with the probe among its arguments; with an empty
        // prefix, it is the program itself.
        command << program << arguments;
        m_process.setProgram(command.takeFirst());
        m_process.setArguments(command);
    }
    void start() { m_process.start(); }
    QProcess& process() { return m_process; }
    // Reading drains the process's buffer, so the text is gathered in a member and each call
    // returns everything said so far. Tests can therefore look for the same line again.
    QString output() {
        m_output += QString::fromUtf8(m_process.readAllStandardOutput());
        return m_output;
    }
    QString errors() {
        m_errors += QString::fromUtf8(m_process.readAllStandardError());
        return m_errors;
    }
    // Looks for the text anywhere in the output gathered so far, not for a whole line: "restore"
    // also matches "restore wl-1". Waiting in slices of 100 ms lets the total time be checked in
    // between.
    bool waitForLine(const QString& text, int timeoutMs = 10000) {
        QElapsedTimer timer;
        timer.start();
        while (!output().contains(text) && timer.elapsed() < timeoutMs)
            m_process.waitForReadyRead(100);
        return output().contains(text);
    }
    // waitForFinished() returns false for a process that has already ended, so the state is looked
    // at first. A program that failed to start counts as finished too; the callers' checks of
    // output or exit code tell the difference.
    bool finishes(int timeoutMs = 15000) {
        return m_process.state() == QProcess::NotRunning || m_process.waitForFinished(timeoutMs);
    }
    // Gives late output 10 ms to arrive, then keeps the request lines. "primary 42\nrestore
    // wl-1\n" splits into three parts, the last one empty, and leaves just "restore wl-1".
    QStringList restores() {
        m_process.waitForReadyRead(10);
        QStringList lines = output().split(QLatin1Char('\n'));
        lines.removeIf([](const QString& line) { return !line.startsWith(QLatin1String("restore")); });
        return lines;
    }
    // A failed check returns from the test early, so a running copy is ended here. setpriv
    // replaces itself with the probe, so the kill reaches the probe, and waiting makes sure its
    // lock is gone before the next test.
    ~Copy() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

private:
    QProcess m_process;
    QString m_output;
    QString m_errors;
};

} // namespace

// Each test works in a temporary home of its own. The usual course is to start a first copy, wait
// for "primary" so that its lock and socket are in place, then start later copies or write to the
// socket and compare what both sides printed. The first copy keeps running until its Copy goes out
// of scope. paths() works out the lock's path and the socket's name in the test process, with the
// same class the copies use.
class TestSingleInstance : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test and each data row, so files, modes and changes to m_env from one row
    // do not reach the next.
    void init() {
        m_home = std::make_unique<QTemporaryDir>();
        QVERIFY(m_home->isValid());
        for (const char* folder : {"share", "run", "tmp"})
            QVERIFY(QDir(m_home->path()).mkpath(QLatin1String(folder)));
        // The runtime folder starts private, whatever the umask; a later row opens it to 0755 on
        // purpose.
        QVERIFY(setMode(m_home->filePath("run"), 0700));
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("XDG_DATA_HOME"), m_home->filePath("share"));
        m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home->filePath("run"));
        m_env.insert(QStringLiteral("TMPDIR"), m_home->filePath("tmp"));
        // Lets the real program make its application object without a display.
        m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // A token from the desktop session that runs the tests would otherwise be forwarded, and
        // rows expecting a bare "restore" would fail.
        m_env.remove(QStringLiteral("XDG_ACTIVATION_TOKEN"));
        m_env.remove(QStringLiteral("DESKTOP_STARTUP_ID"));
    }
    // Runs before the folder is removed, which happens when the next init() replaces m_home or the
    // test object ends. A folder left at mode 0500 or 000 would keep its contents from being
    // deleted.
    void cleanup() {
        // Whatever a row made unwritable or gave away goes with the folder.
        QProcess::execute(QStringLiteral("chmod"),
                          {QStringLiteral("-R"), QStringLiteral("u+rwx"), m_home->path()});
    }

    // The later start's activation token reaches the running copy: the Wayland one first, the X11
    // startup id otherwise; one that cannot travel is left out, and the request still counts.
    void tokenTravelsWithTheRequest_data() {
        QTest::addColumn<QByteArray>("waylandToken");
        QTest::addColumn<QByteArray>("startupId");
        QTest::addColumn<QString>("received");
        QTest::newRow("no token") << QByteArray() << QByteArray() << "restore";
        QTest::newRow("a Wayland token") << QByteArray("2f4c-91ab") << QByteArray() << "restore 2f4c-91ab";
        QTest::newRow("an X11 startup id")
            << QByteArray() << QByteArray("launcher-42-host_TIME1234") << "restore launcher-42-host_TIME1234";
        QTest::newRow("both: the Wayland token")
            << QByteArray("wl-1") << QByteArray("x11_TIME1") << "restore wl-1";
        // In this row and the two after it the later start drops the token itself, before anything
        // is sent: a space is not allowed, 600 bytes exceed the limit of 512, and the last one
        // holds characters outside printable ASCII. The request then travels bare.
        QTest::newRow("a token with a space") << QByteArray("a b") << QByteArray() << "restore";
        QTest::newRow("a token of 600 bytes") << QByteArray(600, 't') << QByteArray() << "restore";
        QTest::newRow("a token not in ASCII") << QByteArray("t\xc3\xb6k") << QByteArray() << "restore";
    }
    void tokenTravelsWithTheRequest() {
        QFETCH(QByteArray, waylandToken);
        QFETCH(QByteArray, startupId);
        QFETCH(QString, received);
        Copy first(m_env);
        first.start();
        QVERIFY(first.waitForLine("primary"));
        QProcessEnvironment env = m_env;
        // An empty column means that the variable is not set at all.
        if (!waylandToken.isEmpty())
            env.insert(QStringLiteral("XDG_ACTIVATION_TOKEN"), QString::fromLatin1(waylandToken));
        if (!startupId.isEmpty())
            env.insert(QStringLiteral("DESKTOP_STARTUP_ID"), QString::fromLatin1(startupId));
        Copy second(env);
        second.start();
        QVERIFY(second.finishes());
        QCOMPARE(second.process().exitCode(), 0);
        QCOMPARE(second.output().trimmed(), QStringLiteral("forwarded"));
        // The running copy acknowledges before it emits the signal, so the second start can be
        // gone before the first has printed its line. Hence the wait before comparing.
        QVERIFY(first.waitForLine("restore"));
        QCOMPARE(first.restores(), QStringList{received});
    }

    void twentySimultaneousStartsGiveOneRunningCopy() {
        std::vector<std::unique_ptr<Copy>> copies;
        // All copies are built before the first is started, which brings the starts as close
        // together as possible.
        for (int i = 0; i < 20; ++i)
            copies.push_back(std::make_unique<Copy>(m_env));
        for (auto& copy : copies)
            copy->start();
        Copy* primary = nullptr;
        int forwarded = 0;
        QElapsedTimer timer;
        timer.start();
        // The running copy does not end by itself, so the loop is done when one primary and 19
        // ended copies make 20, or after 30 s.
        while (timer.elapsed() < 30000 && forwarded + (primary ? 1 : 0) < 20) {
            // Counted afresh on each pass, because copies that ended earlier are met again.
            forwarded = 0;
            for (auto& copy : copies) {
                copy->process().waitForReadyRead(10);
                if (copy->output().contains("primary")) {
                    // Output accumulates, so the same copy shows "primary" on later passes too;
                    // only a different copy is an error.
                    QVERIFY2(!primary || primary == copy.get(), "two copies claim to run");
                    primary = copy.get();
                } else if (copy->process().state() == QProcess::NotRunning) {
                    QCOMPARE(copy->output().trimmed(), QStringLiteral("forwarded"));
                    QCOMPARE(copy->process().exitCode(), 0);
                    ++forwarded;
                }
            }
        }
        QVERIFY(primary);
        QCOMPARE(forwarded, 19);
        // Up to 19 copies may ask at once while 16 clients are heard. A dropped one gets no answer
        // and tries again, and its dropped attempt restores nothing, so the count still comes to
        // exactly 19. The last lines may be printed after the forwarding copies have ended, hence
        // the retries.
        QTRY_COMPARE_WITH_TIMEOUT(primary->restores().size(), 19, 10000);
    }

    void startAfterKillTakesOver() {
        Copy first(m_env);
        first.start();
        QVERIFY(first.waitForLine("primary"));
        first.process().kill(); // SIGKILL: no clean-up runs
        QVERIFY(first.finishes());
        // The file outlives its owner; the kernel has released the lock on it, and that alone
        // decides.
        QVERIFY(QFileInfo::exists(paths().lockPath()));

        Copy next(m_env);
        next.start();
        // 4 s is half the time a probe keeps trying to forward, so the next start has to take the
        // lock over rather than wait out a dead owner.
        QVERIFY(next.waitForLine("primary", 4000));
        // Shows that the copy which took over also listens.
        Copy third(m_env);
        third.start();
        QVERIFY(third.finishes());
        QCOMPARE(third.output().trimmed(), QStringLiteral("forwarded"));
        QVERIFY(next.waitForLine("restore"));
    }

    // Whatever was left or put in the guard's way, by a killed copy, by the learner or by another
    // account, the next start runs at once (well before a forwarding copy's 8 s), a later one
    // forwards to it, and the lock and its folder end up private.
    void nothingSwitchesTheGuardOff_data() {
        // The row's name is also its data: the test picks the obstacle to set up by comparing this
        // text.
        QTest::addColumn<QString>("obstacle");
        for (const char* row :
             {"empty lock file", "lock file of random bytes", "lock file naming a live process",
              "a folder at the lock's path", "a folder holding a read-only folder",
              "a named pipe at the lock's path", "a listening socket at the lock's path", "a link to a pipe",
              "a link to a device", "a link to a file elsewhere", "a lock file of mode 000",
              "a lock file of mode 0400", "a data folder of mode 0755", "a data folder of mode 000",
              "no runtime folder, the old fallback taken", "a runtime folder open to all"})
            QTest::newRow(row) << QString::fromLatin1(row);
    }
    void nothingSwitchesTheGuardOff() {
        QFETCH(QString, obstacle);
        const QString lock = paths().lockPath();
        // The lock's folder must exist before anything can be put in the lock's place.
        QVERIFY(QDir().mkpath(folder()));
        // Declared out here so that the socket keeps listening while the copies start; inside its
        // branch it would be closed at once.
        QLocalServer leftoverServer;
        const QString elsewhere = m_home->filePath("elsewhere.txt");
        // True when all bytes were written. Empty bytes still create the file, since 0 of 0 counts
        // as success.
        const auto writeLock = [&](const QByteArray& bytes) {
            QFile file(lock);
            return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
        };
        if (obstacle == "empty lock file") {
            QVERIFY(writeLock({}));
        } else if (obstacle == "lock file of random bytes") {
            QVERIFY(writeLock(QByteArray::fromHex("8f00ff13a7c4e2")));
        } else if (obstacle == "lock file naming a live process") {
            // The process named here is the test itself, alive but holding no lock. The start must
            // go by the lock, not by the file's text.
            QVERIFY(writeLock(QByteArray::number(qint64(::getpid())) + " kzw host\n"));
        } else if (obstacle == "a folder at the lock's path") {
            QVERIFY(QDir().mkpath(lock + "/inner"));
        } else if (obstacle == "a folder holding a read-only folder") {
            // A file cannot be deleted from a folder of mode 0500, so the removal works only after
            // the tree has been given back its rights.
            QVERIFY(QDir().mkpath(lock + "/sealed"));
            QFile kept(lock + "/sealed/kept");
            QVERIFY(kept.open(QIODevice::WriteOnly));
            kept.close();
            QVERIFY(setMode(lock + "/sealed", 0500));
        } else if (obstacle == "a named pipe at the lock's path") {
            // Opening a pipe for reading and writing succeeds on Linux, so this obstacle is
            // recognised by its file type after the open, not by an error.
            QCOMPARE(::mkfifo(QFile::encodeName(lock).constData(), 0600), 0);
        } else if (obstacle == "a listening socket at the lock's path") {
            QVERIFY(leftoverServer.listen(lock));
        } else if (obstacle == "a link to a pipe") {
            // The lock is opened without following links, so the link itself is moved aside and
            // the pipe behind it is left alone.
            const QString pipe = m_home->filePath("elsewhere.fifo");
            QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
            QVERIFY(QFile::link(pipe, lock));
        } else if (obstacle == "a link to a device") {
            QVERIFY(QFile::link(QStringLiteral("/dev/null"), lock));
        } else if (obstacle == "a link to a file elsewhere") {
            // Had the link been followed, taking the lock would have emptied this file and written
            // a process id into it. Its text is compared at the end.
            QFile target(elsewhere);
            QVERIFY(target.open(QIODevice::WriteOnly));
            target.write("keep me\n");
            target.close();
            QVERIFY(QFile::link(elsewhere, lock));
        } else if (obstacle == "a lock file of mode 000" || obstacle == "a lock file of mode 0400") {
            // Both modes refuse an open for writing. The start gives the file back mode 0600 and
            // opens it again instead of moving it aside, because another copy could hold a lock on
            // it.
            QVERIFY(writeLock("4242\n"));
            QVERIFY(setMode(lock, obstacle.endsWith("000") ? 0 : 0400));
        } else if (obstacle == "a data folder of mode 0755") {
            QVERIFY(setMode(folder(), 0755));
        } else if (obstacle == "a data folder of mode 000") {
            QVERIFY(setMode(folder(), 0));
        } else if (obstacle == "no runtime folder, the old fallback taken") {
            // Changes the environment for this row alone; init() builds it anew.
            m_env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
            const QString fallback = m_home->filePath(QStringLiteral("tmp/kzw-runtime-%1").arg(::geteuid()));
            QVERIFY(QDir().mkpath(fallback));
            QVERIFY(setMode(fallback, 0777));
            if (asRoot())
                QVERIFY(giveToOtherAccount(fallback));
        } else if (obstacle == "a runtime folder open to all") {
            QVERIFY(setMode(m_home->filePath("run"), 0755));
        }

        QElapsedTimer timer;
        timer.start();
        Copy first(m_env);
        first.start();
        QVERIFY2(first.waitForLine("primary", 5000), qPrintable(first.output()));
        // The wait above allows 5 s, so a start that takes between 4 and 5 s fails here, with the
        // measured time in the message.
        QVERIFY2(timer.elapsed() < 4000, qPrintable(QString::number(timer.elapsed())));
        Copy second(m_env);
        second.start();
        QVERIFY(second.finishes());
        QCOMPARE(second.output().trimmed(), QStringLiteral("forwarded"));
        QVERIFY(first.waitForLine("restore"));
        const QFileInfo lockFile(lock);
        // isFile() looks through a link, so a link left in place has to be ruled out separately.
        QVERIFY(lockFile.isFile() && !lockFile.isSymLink());
        QCOMPARE(modeOf(lock), 0600);
        QCOMPARE(modeOf(folder()), 0700);
        if (obstacle == "a link to a file elsewhere") {
            QFile target(elsewhere);
            QVERIFY(target.open(QIODevice::ReadOnly));
            QCOMPARE(target.readAll(), QByteArray("keep me\n"));
        }
    }

    // When the guard truly cannot be had, no start runs: each says why, naming the place.
    void noGuardNoStart_data() {
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("reason");
        QTest::newRow("the data folder is a file") << "file"
                                                   << "unsure"
                                                   << "不是文件夹";
        QTest::newRow("the data folder cannot be made") << "read-only parent"
                                                        << "unsure"
                                                        << "无法创建文件夹";
        QTest::newRow("the data folder is another account's") << "other account"
                                                              << "unsure"
                                                              << "另一个用户";
        QTest::newRow("a copy holds the lock and never answers") << "silent owner"
                                                                 << "unreachable"
                                                                 << "没有回应";
    }
    void noGuardNoStart() {
        QFETCH(QString, obstacle);
        QFETCH(QString, refusal);
        QFETCH(QString, reason);
        int silentOwner = -1;
        if (obstacle == "file") {
            QFile file(folder());
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (obstacle == "read-only parent") {
            // The copies cannot make their folder below a parent of mode 0500. This holds as root
            // too, since they run without capabilities.
            QVERIFY(setMode(m_home->filePath("share"), 0500));
        } else if (obstacle == "other account") {
            if (!asRoot())
                QSKIP("only root can give a folder to another account");
            QVERIFY(QDir().mkpath(folder()));
            QVERIFY(giveToOtherAccount(folder()));
        } else {
            QVERIFY(QDir().mkpath(folder()));
            // The test process plays the owner: it locks the file and opens no socket. The lock
            // lasts until this descriptor is closed, and O_CLOEXEC keeps the started copies from
            // inheriting it.
            silentOwner =
                ::open(QFile::encodeName(paths().lockPath()).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            QVERIFY(silentOwner >= 0);
            QCOMPARE(::flock(silentOwner, LOCK_EX | LOCK_NB), 0);
        }
        // The second start shows that a refused one leaves nothing behind that would let the next
        // one in.
        for (int start = 0; start < 2; ++start) {
            // The argument shortens forwarding to 1.5 s, so the silent owner is given up long
            // before finishes() runs out.
            Copy copy(m_env, {QStringLiteral("1500")});
            copy.start();
            QVERIFY(copy.finishes());
            QCOMPARE(copy.process().exitCode(), 3);
            const QString said = copy.output();
            QVERIFY2(said.startsWith(QStringLiteral("refused ") + refusal) && said.contains(reason),
                     qPrintable(said));
            // The reason for an unreachable copy carries no path, so the place is checked for the
            // unsure ones alone.
            if (refusal == "unsure")
                QVERIFY2(said.contains(folder()) || said.contains(m_home->filePath("share")),
                         qPrintable(said));
        }
        if (silentOwner >= 0)
            ::close(silentOwner);
    }

    // Another account holding the socket's name neither stops the guard nor learns anything: the
    // first start runs (unheard), a later one does not send its token there and says why.
    void anotherAccountHoldingTheName() {
        if (!asRoot())
            QSKIP("only root can start a program as another account");
        // Made before socketName() is asked: the name is hashed from the canonical path when the
        // folder exists and from the absolute path when it does not. The two could differ, and the
        // squatter would then hold the wrong name.
        QVERIFY(QDir().mkpath(folder()));
        // The other account runs a copy of the probe it can reach, wherever the build tree lies.
        QTemporaryDir reachable;
        // A temporary folder is private to its maker, so it is opened for the other account to
        // reach the probe.
        QVERIFY(setMode(reachable.path(), 0755));
        const QString probe = reachable.filePath("probe");
        QVERIFY(QFile::copy(QStringLiteral(KZW_PROBE), probe));
        QVERIFY(setMode(probe, 0755));
        Copy squatter(m_env, {QStringLiteral("--squat"), paths().socketName()}, OtherAccount, probe);
        squatter.start();
        QVERIFY2(squatter.waitForLine("squatting"), qPrintable(squatter.output()));
        Copy first(m_env);
        first.start();
        QVERIFY(first.waitForLine("primary"));
        // The probe prints this before "primary", so it is already in the gathered output.
        QVERIFY(first.output().contains("not listening"));
        QProcessEnvironment env = m_env;
        env.insert(QStringLiteral("XDG_ACTIVATION_TOKEN"), QStringLiteral("secret-token"));
        // The lock is held by the first copy, so this one turns to the socket. It compares the
        // peer's uid with its own before writing anything, and gives up at the first mismatch
        // instead of trying until its time runs out.
        Copy second(env);
        second.start();
        QVERIFY(second.finishes());
        QCOMPARE(second.process().exitCode(), 3);
        QVERIFY2(second.output().startsWith("refused unreachable") && second.output().contains("另一个用户"),
                 qPrintable(second.output()));
    }

    // What the running copy does with what arrives on its socket: a request (bare, or with a token
    // that may travel) brings it forward; a request whose token cannot travel still does, without it;
    // anything else changes nothing and gets no answer.
    void bytesOnTheSocket_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("received"); // empty: nothing happens
        QTest::newRow("an older copy's bare request") << SingleInstance::Request << "restore";
        QTest::newRow("a request with a token") << QByteArray("KZW-RESTOREAPP tok-1\n") << "restore tok-1";
        // The longest request is 14 + 1 + 512 + 1 = 528 bytes. The running copy reads that many,
        // finds no line end among them, and answers without a token. The next row ends the same
        // way, although its line end never comes.
        QTest::newRow("a token of 600 bytes") << "KZW-RESTOREAPP " + QByteArray(600, 'x') + "\n"
                                              << "restore";
        QTest::newRow("a token without end, past the bound")
            << "KZW-RESTOREAPP " + QByteArray(5000, 'x') << "restore";
        // The length is given because the text holds a zero byte, at which a plain C string would
        // stop. It counts 15 bytes up to the space, then 5 more.
        QTest::newRow("a token of binary bytes")
            << QByteArray("KZW-RESTOREAPP \x01\xff\x00z\n", 20) << "restore";
        QTest::newRow("text") << QByteArray("hello\n") << "";
        // The line ends at index 14, but 19 bytes arrived; anything after the line end makes the
        // request invalid.
        QTest::newRow("request with extra") << SingleInstance::Request + "more"
                                            << "";
        // These 15 bytes hold no line end and are shorter than the longest request, so the running
        // copy waits for more and drops the client after 2 s. The two rows at the end take the
        // same way out.
        QTest::newRow("request without end") << SingleInstance::Request.chopped(1) + "X"
                                             << "";
        QTest::newRow("long junk") << QByteArray(4096, 'x') << "";
        QTest::newRow("binary junk") << QByteArray::fromHex("00ff7f80c3b4000a0d") << "";
        QTest::newRow("half a request") << QByteArray("KZW-RESTO") << "";
        QTest::newRow("the word without its end") << QByteArray("KZW-RESTOREAPP") << "";
    }
    void bytesOnTheSocket() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, received);
        Copy first(m_env);
        first.start();
        QVERIFY(first.waitForLine("primary"));
        QLocalSocket socket;
        socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
        socket.connectToServer(paths().socketName());
        QVERIFY(socket.waitForConnected(5000));
        socket.write(bytes);
        socket.flush();
        if (received.isEmpty()) {
            QVERIFY(socket.waitForDisconnected(4000)); // half requests are dropped after 2 s
            QCOMPARE(socket.readAll(), QByteArray());
            // Gives a wrongly printed line up to 300 ms to show before its absence is checked.
            first.process().waitForReadyRead(300);
            QCOMPARE(first.restores(), QStringList());
        } else {
            QVERIFY(socket.waitForReadyRead(4000));
            QCOMPARE(socket.readAll(), SingleInstance::Acknowledgement);
            QVERIFY(first.waitForLine("restore"));
            QCOMPARE(first.restores(), QStringList{received});
        }
    }

    // A flood of idle connections neither holds the running copy nor keeps a later start out.
    void aFloodOfConnections() {
        Copy first(m_env);
        first.start();
        QVERIFY(first.waitForLine("primary"));
        std::vector<std::unique_ptr<QLocalSocket>> flood;
        // "KZW-" begins like a request, so the clients that are heard stay until their 2 s are
        // over and keep the 16 places taken. The others are dropped on arrival.
        for (int i = 0; i < 200; ++i) {
            flood.push_back(std::make_unique<QLocalSocket>());
            flood.back()->setSocketOptions(QLocalSocket::AbstractNamespaceOption);
            flood.back()->connectToServer(paths().socketName());
            flood.back()->write("KZW-");
        }
        for (auto& socket : flood)
            socket->flush();
        // The second start may be dropped as well at first. It tries for 8 s, and the places come
        // free after about 2 s. Just one line is expected, since the unfinished requests restore
        // nothing.
        Copy second(m_env);
        second.start();
        QVERIFY(second.finishes());
        QCOMPARE(second.output().trimmed(), QStringLiteral("forwarded"));
        QVERIFY(first.waitForLine("restore"));
        QCOMPARE(first.restores().size(), 1);
    }

    // The real program as the second start: it forwards its token and ends without building its
    // window.
    void programForwardsToRunningCopy() {
        Copy first(m_env);
        first.start();
        QVERIFY(first.waitForLine("primary"));
        QProcessEnvironment env = m_env;
        env.insert(QStringLiteral("XDG_ACTIVATION_TOKEN"), QStringLiteral("from-the-launcher"));
        // The empty prefix starts the program directly, even as root. The probe can stand in as
        // the running copy because both use the same folder and the same default name.
        Copy program(env, {}, {}, QStringLiteral(KZW_PROGRAM));
        program.start();
        QVERIFY(program.finishes());
        QCOMPARE(program.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.process().exitCode(), 0);
        QVERIFY(first.waitForLine("restore"));
        QCOMPARE(first.restores(), QStringList{QStringLiteral("restore from-the-launcher")});
    }

    // The real program where it cannot make sure it runs alone: it says so, with the place, and
    // opens none of the learner's files.
    void programRefusesWithoutAGuard() {
        // A file where the data folder belongs, so the folder cannot be made and the lock is not
        // even tried.
        QFile blocking(folder());
        QVERIFY(blocking.open(QIODevice::WriteOnly));
        blocking.close();
        Copy program(m_env, {}, {}, QStringLiteral(KZW_PROGRAM));
        program.start();
        QElapsedTimer timer;
        timer.start();
        // The program reports on standard error and then stays in its message box, so the test
        // polls for the text instead of waiting for the end.
        while (!program.errors().contains(folder()) && timer.elapsed() < 15000)
            program.process().waitForReadyRead(100);
        QVERIFY2(program.errors().contains(QStringLiteral("无法确认悦词坊是否已经在运行")),
                 qPrintable(program.errors()));
        QVERIFY(program.errors().contains(folder()));
        if (program.process().state() == QProcess::Running) { // its message box is up
            // Lists the links in /proc that show which files the process holds open. With no
            // prefix command, the process id is the program's own.
            const QDir fds(QStringLiteral("/proc/%1/fd").arg(program.process().processId()));
            for (const QFileInfo& fd : fds.entryInfoList(QDir::System | QDir::NoDotAndDotDot)) {
                const QString target = fd.symLinkTarget();
                QVERIFY2(!target.endsWith(".cfg") && !target.endsWith("progress.db"), qPrintable(target));
            }
        } else {
            QCOMPARE(program.process().exitCode(), 1);
        }
    }

private:
    // Where the started copies are expected to keep their data, given the XDG_DATA_HOME set in
    // init().
    QString folder() const { return m_home->filePath("share/kzw"); }
    // Used for its names alone: making the object takes no lock and opens no socket, so it does
    // not compete with the copies.
    SingleInstance paths() const { return SingleInstance(folder()); }

    std::unique_ptr<QTemporaryDir> m_home;
    QProcessEnvironment m_env;
};

// The test itself needs no graphical application; the started programs make their own.
QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
