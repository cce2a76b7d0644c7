// One running copy per user, checked with real processes.
#include "app/singleinstance.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using kzw::app::SingleInstance;

namespace {

// A started copy of the probe with its output gathered.
class Copy {
public:
    explicit Copy(const QProcessEnvironment& env) {
        m_process.setProcessEnvironment(env);
        m_process.setProgram(QStringLiteral(KZW_PROBE));
    }
    void start() { m_process.start(); }
    QProcess& process() { return m_process; }
    QString output() {
        m_output += QString::fromUtf8(m_process.readAllStandardOutput());
        return m_output;
    }
    bool waitForLine(const QString& text, int timeoutMs = 10000) {
        QElapsedTimer timer;
        timer.start();
        while (!output().contains(text) && timer.elapsed() < timeoutMs)
            m_process.waitForReadyRead(100);
        return output().contains(text);
    }
    int restores() { return int(output().count(QStringLiteral("restore"))); }
    ~Copy() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

private:
    QProcess m_process;
    QString m_output;
};

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT
private slots:
    void init() {
        m_runtime = std::make_unique<QTemporaryDir>();
        QVERIFY(m_runtime->isValid());
        QCOMPARE(::chmod(QFile::encodeName(m_runtime->path()).constData(), 0700), 0);
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime->path());
        m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }

    void secondStartForwardsAndEnds() {
        Copy first(m_env);
        first.start();
        QVERIFY(first.waitForLine("primary"));
        Copy second(m_env);
        second.start();
        QVERIFY(second.process().waitForFinished(10000));
        QCOMPARE(second.process().exitCode(), 0);
        QCOMPARE(second.output().trimmed(), QStringLiteral("forwarded"));
        QVERIFY(first.waitForLine("restore"));
        QCOMPARE(first.restores(), 1);
    }

    void twentySimultaneousStartsGiveOneRunningCopy() {
        std::vector<std::unique_ptr<Copy>> copies;
        for (int i = 0; i < 20; ++i)
            copies.push_back(std::make_unique<Copy>(m_env));
        for (auto& copy : copies)
            copy->start();
        Copy* primary = nullptr;
        int forwarded = 0;
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 30000 && forwarded + (primary ? 1 : 0) < 20) {
            forwarded = 0;
            for (auto& copy : copies) {
                copy->process().waitForReadyRead(10);
                if (copy->output().contains("primary")) {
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
        QTRY_COMPARE_WITH_TIMEOUT((primary->process().waitForReadyRead(10), primary->restores()), 19, 10000);
    }

    void startAfterKillReplacesStaleLockAndSocket() {
        Copy first(m_env);
        first.start();
        QVERIFY(first.waitForLine("primary"));
        SingleInstance paths(m_runtime->path());
        first.process().kill(); // SIGKILL: no clean-up runs
        QVERIFY(first.process().waitForFinished());
        QVERIFY(QFileInfo::exists(paths.lockPath()));
        QVERIFY(QFileInfo::exists(paths.socketPath()));

        Copy next(m_env);
        next.start();
        QVERIFY(next.waitForLine("primary"));
        Copy third(m_env);
        third.start();
        QVERIFY(third.process().waitForFinished(10000));
        QCOMPARE(third.output().trimmed(), QStringLiteral("forwarded"));
        QVERIFY(next.waitForLine("restore"));
    }

    // Whatever a killed or foreign start left at the lock's or the socket's path, the next start runs
    // at once (well before the forwarding copies' 8 s wait) and a later one forwards to it.
    void leftoversNeverLockOut_data() {
        QTest::addColumn<QString>("leftover");
        QTest::newRow("empty lock file (killed as it appeared)") << "empty";
        QTest::newRow("lock file of random bytes") << "random";
        QTest::newRow("lock file naming a live process") << "live pid";
        QTest::newRow("a folder at the lock's path") << "lock folder";
        QTest::newRow("a folder at the socket's path") << "socket folder";
        QTest::newRow("a named pipe at the lock's path") << "lock pipe";
        QTest::newRow("a listening socket at the lock's path") << "lock socket";
        QTest::newRow("a link to a pipe at the lock's path") << "link to pipe";
        QTest::newRow("a link to a device at the lock's path") << "link to device";
        QTest::newRow("a link to a file elsewhere at the lock's path") << "link to file";
    }
    void leftoversNeverLockOut() {
        QFETCH(QString, leftover);
        const SingleInstance paths(m_runtime->path());
        QLocalServer leftoverServer;
        if (leftover == "empty" || leftover == "random" || leftover == "live pid") {
            QFile lock(paths.lockPath());
            QVERIFY(lock.open(QIODevice::WriteOnly));
            if (leftover == "random")
                lock.write(QByteArray::fromHex("8f00ff13a7c4e2"));
            else if (leftover == "live pid")
                lock.write(QByteArray::number(qint64(::getpid())) + " kzw host\n");
        } else if (leftover == "lock folder") {
            QVERIFY(QDir().mkpath(paths.lockPath() + "/inner"));
        } else if (leftover == "lock pipe") {
            QCOMPARE(::mkfifo(QFile::encodeName(paths.lockPath()).constData(), 0600), 0);
        } else if (leftover == "lock socket") {
            QVERIFY(leftoverServer.listen(paths.lockPath()));
        } else if (leftover == "link to pipe") {
            const QString pipe = m_runtime->filePath("elsewhere.fifo");
            QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
            QVERIFY(QFile::link(pipe, paths.lockPath()));
        } else if (leftover == "link to device") {
            QVERIFY(QFile::link(QStringLiteral("/dev/null"), paths.lockPath()));
        } else if (leftover == "link to file") {
            QFile target(m_runtime->filePath("elsewhere.txt"));
            QVERIFY(target.open(QIODevice::WriteOnly));
            target.write("keep me\n");
            target.close();
            QVERIFY(QFile::link(target.fileName(), paths.lockPath()));
        } else {
            QVERIFY(QDir().mkpath(paths.socketPath() + "/inner"));
        }
        QElapsedTimer timer;
        timer.start();
        Copy first(m_env);
        first.start();
        QVERIFY(first.waitForLine("primary", 5000));
        QVERIFY2(timer.elapsed() < 4000, qPrintable(QString::number(timer.elapsed())));
        Copy second(m_env);
        second.start();
        QVERIFY(second.process().waitForFinished(10000));
        QCOMPARE(second.output().trimmed(), QStringLiteral("forwarded"));
        QVERIFY(first.waitForLine("restore"));
        const QFileInfo lock(paths.lockPath());
        QVERIFY(lock.isFile() && !lock.isSymLink());
        if (leftover == "link to file") {
            QFile target(m_runtime->filePath("elsewhere.txt"));
            QVERIFY(target.open(QIODevice::ReadOnly));
            QCOMPARE(target.readAll(), QByteArray("keep me\n"));
        }
    }

    void otherBytesOnTheSocketChangeNothing_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("text") << QByteArray("hello\n");
        QTest::newRow("request with extra") << SingleInstance::Request + "more";
        QTest::newRow("request without end") << SingleInstance::Request.chopped(1) + "X";
        QTest::newRow("long junk") << QByteArray(4096, 'x');
    }
    void otherBytesOnTheSocketChangeNothing() {
        QFETCH(QByteArray, bytes);
        Copy first(m_env);
        first.start();
        QVERIFY(first.waitForLine("primary"));
        QLocalSocket socket;
        socket.connectToServer(SingleInstance(m_runtime->path()).socketPath());
        QVERIFY(socket.waitForConnected(5000));
        socket.write(bytes);
        socket.flush();
        socket.waitForDisconnected(3000);
        QCOMPARE(socket.readAll(), QByteArray());
        first.process().waitForReadyRead(300);
        QCOMPARE(first.restores(), 0);
    }

    void socketAndLockArePrivate() {
        Copy first(m_env);
        first.start();
        QVERIFY(first.waitForLine("primary"));
        const SingleInstance paths(m_runtime->path());
        for (const QString& path : {paths.socketPath(), paths.lockPath()}) {
            struct stat info {};
            QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
            QCOMPARE(int(info.st_mode & 077), 0);
        }
    }

    void runtimeFolderMustBePrivate() {
        QTemporaryDir open;
        QCOMPARE(::chmod(QFile::encodeName(open.path()).constData(), 0755), 0);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(open.path()));
        const QString fallback = kzw::app::privateRuntimeFolder();
        QVERIFY(fallback != open.path());
        QVERIFY(!fallback.isEmpty());
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime->path()));
        QCOMPARE(kzw::app::privateRuntimeFolder(), m_runtime->path());
        QCOMPARE(SingleInstance(open.path()).claim(100), SingleInstance::Role::Failed);
    }

    // The real program as the second start: it forwards and ends without building its window.
    void programForwardsToRunningCopy() {
        Copy first(m_env);
        first.start();
        QVERIFY(first.waitForLine("primary"));
        QProcess program;
        program.setProcessEnvironment(m_env);
        program.start(QStringLiteral(KZW_PROGRAM), {});
        QVERIFY(program.waitForFinished(15000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QVERIFY(first.waitForLine("restore"));
    }

private:
    std::unique_ptr<QTemporaryDir> m_runtime;
    QProcessEnvironment m_env;
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
