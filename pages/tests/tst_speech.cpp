// Which speech engine and which English locale the speaker picks.
#include "pages/texttospeech.h"

#include <QSignalSpy>
#include <QtTest>

using namespace kzw::pages;

class TestSpeech : public QObject {
    Q_OBJECT
private slots:
    void engine_data() {
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<bool>("dispatcher");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("dispatcher running") << QStringList{"speechd", "flite"} << true << "speechd";
        QTest::newRow("dispatcher not running") << QStringList{"speechd", "flite"} << false << "flite";
        QTest::newRow("only the dispatcher's plug-in, not running") << QStringList{"speechd"} << false << "flite";
        QTest::newRow("dispatcher running without its plug-in") << QStringList{"flite"} << true << "flite";
        QTest::newRow("another Qt engine is never preferred") << QStringList{"speechd", "mock"} << false << "flite";
        QTest::newRow("no Qt plug-in at all") << QStringList{} << true << "flite";
    }
    void engine() {
        QFETCH(QStringList, installed);
        QFETCH(bool, dispatcher);
        QFETCH(QString, chosen);
        QCOMPARE(chooseSpeechEngine(installed, dispatcher), chosen);
    }

    void locale_data() {
        QTest::addColumn<QList<QLocale>>("available");
        QTest::addColumn<QString>("chosen");
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        const QLocale gb(QLocale::English, QLocale::UnitedKingdom);
        const QLocale au(QLocale::English, QLocale::Australia);
        const QLocale zh(QLocale::Chinese, QLocale::China);
        QTest::newRow("US first") << QList<QLocale>{zh, gb, us} << "en_US";
        QTest::newRow("then British") << QList<QLocale>{au, zh, gb} << "en_GB";
        QTest::newRow("then any English") << QList<QLocale>{zh, au} << "en_AU";
        QTest::newRow("no English") << QList<QLocale>{zh} << "C";
        QTest::newRow("nothing") << QList<QLocale>{} << "C";
    }
    void locale() {
        QFETCH(QList<QLocale>, available);
        QFETCH(QString, chosen);
        QCOMPARE(englishLocale(available).name(), chosen);
    }

    // Only the engine's state decides; the learner sees the engine's text only when it gave one.
    void reasonFromState_data() {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<bool>("usable");
        QTest::addColumn<QString>("shown");
        QTest::newRow("ready, start-up reason without text") << int(QTextToSpeech::Ready) << "" << true << "";
        QTest::newRow("speaking") << int(QTextToSpeech::Speaking) << "" << true << "";
        QTest::newRow("error without text") << int(QTextToSpeech::Error) << "" << false << "语音引擎无法使用，无法朗读";
        QTest::newRow("error with text") << int(QTextToSpeech::Error) << " no audio device "
                                         << false << "语音引擎无法使用，无法朗读：no audio device";
    }
    void reasonFromState() {
        QFETCH(int, state);
        QFETCH(QString, detail);
        QFETCH(bool, usable);
        QFETCH(QString, shown);
        QCOMPARE(speechStateUsable(QTextToSpeech::State(state)), usable);
        if (!usable)
            QCOMPARE(withDetail(QStringLiteral("语音引擎无法使用，无法朗读"), detail), shown);
    }

    // The desktop's own engine, whatever this machine has: either it can speak, or it says why in
    // the program's words, and speaking returns without waiting for the sound.
    void realSpeakerSaysWhyItCannotSpeak() {
        TextToSpeechSpeaker speaker;
        const bool available = speaker.isAvailable();
        QCOMPARE(speaker.unavailableReason().isEmpty(), available);
        if (!available)
            QVERIFY(speaker.unavailableReason().contains(QStringLiteral("无法朗读")));
        speaker.say(QStringLiteral("abandon"));
        QCOMPARE(speaker.unavailableReason().isEmpty(), speaker.isAvailable());
    }

    // What the environment says of a sound server, without connecting to one.
    void soundServerAddressed_data() {
        QTest::addColumn<QString>("pulseServer");
        QTest::addColumn<QString>("runtimeDir");
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<bool>("addressed");
        QTest::newRow("the user's socket") << "" << "/run/user/7" << QStringList{"/run/user/7/pulse/native"} << true;
        QTest::newRow("no socket anywhere") << "" << "/run/user/7" << QStringList{} << false;
        QTest::newRow("no runtime folder, the system's socket") << "" << "" << QStringList{"/run/pulse/native"} << true;
        QTest::newRow("a socket address that exists") << "unix:/tmp/s" << "" << QStringList{"/tmp/s"} << true;
        QTest::newRow("a socket address that does not") << "unix:/tmp/s" << "/run/user/7"
                                                         << QStringList{"/run/user/7/pulse/native"} << false;
        QTest::newRow("a bare path") << "/tmp/s" << "" << QStringList{"/tmp/s"} << true;
        QTest::newRow("a network address is trusted") << "tcp:192.0.2.1:4713" << "" << QStringList{} << true;
        QTest::newRow("the second of two addresses") << "unix:/gone {abc}unix:/tmp/s" << ""
                                                     << QStringList{"/tmp/s"} << true;
    }
    void soundServerAddressed() {
        QFETCH(QString, pulseServer);
        QFETCH(QString, runtimeDir);
        QFETCH(QStringList, existing);
        QFETCH(bool, addressed);
        QCOMPARE(kzw::pages::soundServerAddressed(pulseServer, runtimeDir,
                                                  [&](const QString& path) { return existing.contains(path); }),
                 addressed);
    }

    // Where a sound server shows, asking makes no engine: the first word does, and an engine that
    // cannot speak then says so once.
    void engineWaitsForTheFirstWord() {
        QTemporaryDir runtime;
        QVERIFY(QDir(runtime.path()).mkpath("pulse"));
        QFile socket(runtime.filePath("pulse/native"));
        QVERIFY(socket.open(QIODevice::WriteOnly));
        qunsetenv("SPEECHD_ADDRESS");
        qunsetenv("PULSE_SERVER");
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        TextToSpeechSpeaker speaker;
        QSignalSpy changed(&speaker, &Speaker::availabilityChanged);
        QVERIFY(speaker.isAvailable());
        QCOMPARE(speaker.unavailableReason(), QString());
        QVERIFY(speaker.findChildren<QObject*>().isEmpty()); // no engine yet
        speaker.say(QStringLiteral("abandon"));
        QVERIFY(!speaker.findChildren<QObject*>().isEmpty()); // made by the first word
        if (!speaker.isAvailable()) {
            QCOMPARE(changed.count(), 1);
            QVERIFY(speaker.unavailableReason().contains(QStringLiteral("无法朗读")));
        }
    }

    void dispatcherSocket() {
        QTemporaryDir runtime;
        qunsetenv("SPEECHD_ADDRESS");
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        QVERIFY(!speechDispatcherRunning());
        QVERIFY(QDir(runtime.path()).mkpath("speech-dispatcher"));
        QFile socket(runtime.filePath("speech-dispatcher/speechd.sock"));
        QVERIFY(socket.open(QIODevice::WriteOnly));
        QVERIFY(speechDispatcherRunning());
    }
};

QTEST_GUILESS_MAIN(TestSpeech)
#include "tst_speech.moc"
