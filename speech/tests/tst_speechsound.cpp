// The program's speaker on a real sound server: a private PulseAudio daemon whose only sink is a null
// sink, recorded through its monitor while the definition page's speaker button is clicked. No system
// or user daemon is touched: everything lives in a temporary runtime folder.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

constexpr int SampleRate = 16000;

// The loudest sample and how many samples stand out of the silence, in signed 16-bit mono.
struct Loudness {
    int peak = 0;
    qint64 loudSamples = 0;
    qint64 totalSamples = 0;
    void add(const QByteArray& pcm) {
        m_pending += pcm; // a read may end inside a sample
        const auto* samples = reinterpret_cast<const qint16*>(m_pending.constData());
        const qsizetype count = m_pending.size() / 2;
        totalSamples += count;
        for (qsizetype i = 0; i < count; ++i) {
            const int value = qAbs(int(samples[i]));
            peak = qMax(peak, value);
            if (value > 500)
                ++loudSamples;
        }
        m_pending.remove(0, count * 2);
    }
    // About a tenth of a second of clear signal: a spoken word, not a click.
    bool heldSound() const { return peak > 2000 && loudSamples > SampleRate / 10; }

private:
    QByteArray m_pending;
};

// A PulseAudio daemon of our own in `folder`, with one null sink called "speakers".
class PrivateSoundServer {
public:
    explicit PrivateSoundServer(const QString& folder)
        : m_folder(folder) {
        m_daemon.setProcessEnvironment(environment(folder));
        m_daemon.setProcessChannelMode(QProcess::MergedChannels);
        m_daemon.start(QStringLiteral("pulseaudio"),
                       {"-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no", "--system=false",
                        "--log-target=stderr", "-L",
                        "module-native-protocol-unix auth-anonymous=1 socket=" + socketPath(), "-L",
                        "module-null-sink sink_name=speakers"});
    }
    ~PrivateSoundServer() {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(3000))
            m_daemon.kill();
        m_daemon.waitForFinished();
    }
    // Waits until the daemon answers on its socket; false with the reason when it does not.
    bool waitUntilReady(QString* why) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 10000) {
            if (m_daemon.state() == QProcess::NotRunning)
                break;
            QProcess info;
            info.setProcessEnvironment(environment(m_folder));
            info.start(QStringLiteral("pactl"), {"--server=" + address(), "info"});
            if (info.waitForFinished(2000) && info.exitCode() == 0)
                return true;
            m_daemon.waitForReadyRead(100);
        }
        *why = QStringLiteral("the private PulseAudio daemon did not start: ") +
               QString::fromLocal8Bit(m_daemon.readAll()).right(600);
        return false;
    }
    QString socketPath() const { return m_folder + QStringLiteral("/pulse-native"); }
    QString address() const { return QStringLiteral("unix:") + socketPath(); }

    // What clients of this test see: the folder as home and runtime folder, no autospawned daemon.
    static QProcessEnvironment environment(const QString& folder) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), folder);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder + QStringLiteral("/config"));
        env.insert(QStringLiteral("PULSE_CLIENTCONFIG"), folder + QStringLiteral("/client.conf"));
        env.remove(QStringLiteral("SPEECHD_ADDRESS"));
        env.remove(QStringLiteral("PULSE_SERVER"));
        return env;
    }

private:
    QString m_folder;
    QProcess m_daemon;
};

} // namespace

class TestSpeechSound : public QObject {
    Q_OBJECT
private slots:
    void init() {
        m_runtime = std::make_unique<QTemporaryDir>();
        QVERIFY(m_runtime->isValid());
        QCOMPARE(::chmod(QFile::encodeName(m_runtime->path()).constData(), 0700), 0);
        QFile config(m_runtime->filePath("client.conf"));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write("autospawn = no\n");
    }

    // With a sound server the button is enabled and a click is heard on the sink; without one the
    // button is disabled and says why. Through the desktop's speech-dispatcher the first click after
    // a word was shown is heard within 4 s: the engine started when the word was shown, on a thread
    // of its own.
    void speakerButton_data() {
        QTest::addColumn<bool>("soundServer");
        QTest::addColumn<bool>("dispatcher");
        QTest::newRow("a sound server with a null sink") << true << false;
        QTest::newRow("speech-dispatcher on that sound server") << true << true;
        QTest::newRow("no sound server") << false << false;
    }
    void speakerButton() {
        QFETCH(bool, soundServer);
        QFETCH(bool, dispatcher);
        if (dispatcher && QStandardPaths::findExecutable(QStringLiteral("speech-dispatcher")).isEmpty())
            QSKIP("speech-dispatcher is not installed (scripts/setup.sh installs it)");
        if (QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty())
            QSKIP("pulseaudio is not installed (scripts/setup.sh installs it)");
        std::unique_ptr<PrivateSoundServer> server;
        QProcessEnvironment env = PrivateSoundServer::environment(m_runtime->path());
        if (soundServer) {
            server = std::make_unique<PrivateSoundServer>(m_runtime->path());
            QString why;
            if (!server->waitUntilReady(&why))
                QSKIP(qPrintable(why));
            env.insert(QStringLiteral("PULSE_SERVER"), server->address());
        } else {
            env.insert(QStringLiteral("PULSE_SERVER"),
                       QStringLiteral("unix:") + m_runtime->filePath("nobody"));
        }

        QProcess speechd;
        if (dispatcher) {
            // Its socket in the test's runtime folder tells the program that the desktop runs it.
            speechd.setProcessEnvironment(env);
            speechd.setProcessChannelMode(QProcess::MergedChannels);
            speechd.start(QStringLiteral("speech-dispatcher"), {"-s", "-t", "0"});
            QVERIFY(speechd.waitForStarted());
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_runtime->filePath("speech-dispatcher/speechd.sock")),
                                     10000);
        }
        const auto stopDispatcher = qScopeGuard([&speechd] {
            if (speechd.state() == QProcess::Running) {
                speechd.terminate();
                if (!speechd.waitForFinished(3000))
                    speechd.kill();
            }
        });

        QProcess probe;
        probe.setProcessEnvironment(env);
        probe.start(QStringLiteral(KZW_SPEAK_PROBE), {});
        QVERIFY(probe.waitForStarted());
        QElapsedTimer timer;
        timer.start();
        QByteArray said;
        while (!said.contains('\n') && timer.elapsed() < 30000 && probe.state() == QProcess::Running) {
            probe.waitForReadyRead(200);
            said += probe.readAllStandardOutput();
        }
        const QString line = QString::fromUtf8(said).trimmed();
        if (!soundServer) {
            QVERIFY2(line.startsWith(QStringLiteral("disabled ")), qPrintable(line));
            QVERIFY2(line.contains(QStringLiteral("无法朗读")), qPrintable(line));
            probe.closeWriteChannel();
            QVERIFY(probe.waitForFinished(10000));
            return;
        }
        QCOMPARE(line, QStringLiteral("enabled"));

        QProcess recorder;
        recorder.setProcessEnvironment(env);
        recorder.start(QStringLiteral("parec"),
                       {"--server=" + server->address(), "--device=speakers.monitor", "--format=s16le",
                        "--rate=" + QString::number(SampleRate), "--channels=1", "--raw"});
        QVERIFY(recorder.waitForStarted());
        Loudness loudness;
        // A little silence first: the monitor is quiet until the button is clicked.
        timer.restart();
        while (timer.elapsed() < 500) {
            recorder.waitForReadyRead(100);
            loudness.add(recorder.readAllStandardOutput());
        }
        QVERIFY2(!loudness.heldSound(), "the sink was not silent before the click");
        // A word shown, a moment to read it, then the click, as the learner does.
        probe.write("show\n");
        QVERIFY(probe.waitForBytesWritten(5000));
        timer.restart();
        while (timer.elapsed() < 2000) {
            recorder.waitForReadyRead(100);
            loudness.add(recorder.readAllStandardOutput());
        }
        probe.write("speak\n");
        QVERIFY(probe.waitForBytesWritten(5000));
        timer.restart();
        while (!loudness.heldSound() && timer.elapsed() < (dispatcher ? 4000 : 20000)) {
            recorder.waitForReadyRead(100);
            loudness.add(recorder.readAllStandardOutput());
        }
        recorder.kill();
        recorder.waitForFinished();
        probe.readAllStandardOutput();
        probe.write("stall\n");
        QByteArray stall;
        timer.restart();
        while (!stall.contains('\n') && timer.elapsed() < 10000 && probe.state() == QProcess::Running) {
            probe.waitForReadyRead(200);
            stall += probe.readAllStandardOutput();
        }
        probe.closeWriteChannel();
        probe.waitForFinished(10000);
        // The click never holds up the window, however long the engine takes to start.
        const qint64 stalled = QString::fromUtf8(stall).section(' ', 1, 1).trimmed().toLongLong();
        QVERIFY2(stall.startsWith("stall ") && stalled < 1000, stall.constData());
        QVERIFY2(loudness.heldSound(),
                 qPrintable(QStringLiteral("peak %1, %2 loud samples of %3; recorder: %4")
                                .arg(loudness.peak)
                                .arg(loudness.loudSamples)
                                .arg(loudness.totalSamples)
                                .arg(QString::fromLocal8Bit(recorder.readAllStandardError()))));
    }

private:
    std::unique_ptr<QTemporaryDir> m_runtime;
};

QTEST_GUILESS_MAIN(TestSpeechSound)
#include "tst_speechsound.moc"
