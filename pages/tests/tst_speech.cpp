// The speaker: what it promises before it makes an engine, the engine module loaded only at the
// first word, and what it says when that module is missing.
#include "common/modules.h"
#include "pages/texttospeech.h"
#include "testsupport/mappedlibraries.h"

#include <QSignalSpy>
#include <QtTest>

using namespace kzw::pages;
using kzw::test::libraryMapped;

class TestSpeech : public QObject {
    Q_OBJECT
private slots:
    // Runs first, while nothing has loaded the module yet. Where a sound server shows, asking loads
    // nothing: the first word loads the engine module with its sound libraries, and an engine that
    // cannot speak then says so once.
    void engineWaitsForTheFirstWord() {
        QTemporaryDir runtime;
        QVERIFY(QDir(runtime.path()).mkpath("pulse"));
        QFile socket(runtime.filePath("pulse/native"));
        QVERIFY(socket.open(QIODevice::WriteOnly));
        qunsetenv("SPEECHD_ADDRESS");
        qunsetenv("PULSE_SERVER");
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        TextToSpeechSpeaker speaker(kzw::moduleDirectory());
        QSignalSpy changed(&speaker, &Speaker::availabilityChanged);
        QVERIFY(speaker.isAvailable());
        QCOMPARE(speaker.unavailableReason(), QString());
        QVERIFY(!libraryMapped(QStringLiteral("libkzw_speech.so")));
        QVERIFY(!libraryMapped(QStringLiteral("libflite")));
        QVERIFY(!libraryMapped(QStringLiteral("libQt6Multimedia")));
        speaker.say(QStringLiteral("abandon"));
        QVERIFY(libraryMapped(QStringLiteral("libkzw_speech.so")));
        QVERIFY(libraryMapped(QStringLiteral("libflite")));
        if (!speaker.isAvailable()) {
            QCOMPARE(changed.count(), 1);
            QVERIFY(speaker.unavailableReason().contains(QStringLiteral("无法朗读")));
        }
    }

    // The desktop's own engine, whatever this machine has: either it can speak, or it says why in
    // the program's words, and speaking returns without waiting for the sound.
    void realSpeakerSaysWhyItCannotSpeak() {
        TextToSpeechSpeaker speaker(kzw::moduleDirectory());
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

    // A program without its speech module: where the environment promised a voice, the first word
    // turns the speaker off with the reason; where it did not, the first question gives the reason.
    void speakerWithoutItsModule_data() {
        QTest::addColumn<bool>("soundServer");
        QTest::newRow("sound server shows") << true;
        QTest::newRow("no sound server") << false;
    }
    void speakerWithoutItsModule() {
        QFETCH(bool, soundServer);
        QTemporaryDir runtime;
        QTemporaryDir noModules;
        qunsetenv("SPEECHD_ADDRESS");
        qunsetenv("PULSE_SERVER");
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        if (soundServer) {
            QVERIFY(QDir(runtime.path()).mkpath("pulse"));
            QFile socket(runtime.filePath("pulse/native"));
            QVERIFY(socket.open(QIODevice::WriteOnly));
        }
        TextToSpeechSpeaker speaker(noModules.path());
        QSignalSpy changed(&speaker, &Speaker::availabilityChanged);
        QCOMPARE(speaker.isAvailable(), soundServer);
        speaker.say(QStringLiteral("abandon"));
        QVERIFY(!speaker.isAvailable());
        QCOMPARE(changed.count(), soundServer ? 1 : 0);
        const QString reason = speaker.unavailableReason();
        QVERIFY2(reason.startsWith(QStringLiteral("无法朗读")) &&
                     reason.contains(QLatin1String("kzw_speech")),
                 qPrintable(reason));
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
