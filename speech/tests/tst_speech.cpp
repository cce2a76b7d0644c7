// The speaker: what it promises before it makes an engine, the engine module loaded only at the
// first word, and what it says when that module is missing.
#include "common/modules.h"
#include "speech/speechengine.h"
#include "speech/texttospeech.h"
#include "testsupport/mappedlibraries.h"

#include <QSignalSpy>
#include <QtTest>

using namespace kzw::speech;
using kzw::test::libraryMapped;

namespace {

// An engine that starts when the test says so, and records what it is asked to say.
class LateEngine final : public SpeechEngine {
public:
    QString problem() const override { return {}; }
    bool isReady() const override { return ready; }
    void onReady(std::function<void()> handler) override { m_ready = std::move(handler); }
    void say(const QString& word) override { said << word; }
    void onFailure(std::function<void(const QString&)> handler) override { m_failed = std::move(handler); }

    void becomeReady() {
        ready = true;
        if (m_ready)
            m_ready();
    }
    void fail(const QString& reason) { m_failed(reason); }

    bool ready = false;
    QStringList said;

private:
    std::function<void()> m_ready;
    std::function<void(const QString&)> m_failed;
};

} // namespace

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
        QTest::newRow("the user's socket")
            << ""
            << "/run/user/7" << QStringList{"/run/user/7/pulse/native"} << true;
        QTest::newRow("no socket anywhere") << ""
                                            << "/run/user/7" << QStringList{} << false;
        QTest::newRow("no runtime folder, the system's socket")
            << ""
            << "" << QStringList{"/run/pulse/native"} << true;
        QTest::newRow("a socket address that exists") << "unix:/tmp/s"
                                                      << "" << QStringList{"/tmp/s"} << true;
        QTest::newRow("a socket address that does not")
            << "unix:/tmp/s"
            << "/run/user/7" << QStringList{"/run/user/7/pulse/native"} << false;
        QTest::newRow("a bare path") << "/tmp/s"
                                     << "" << QStringList{"/tmp/s"} << true;
        QTest::newRow("a network address is trusted") << "tcp:192.0.2.1:4713"
                                                      << "" << QStringList{} << true;
        QTest::newRow("the second of two addresses") << "unix:/gone {abc}unix:/tmp/s"
                                                     << "" << QStringList{"/tmp/s"} << true;
    }
    void soundServerAddressed() {
        QFETCH(QString, pulseServer);
        QFETCH(QString, runtimeDir);
        QFETCH(QStringList, existing);
        QFETCH(bool, addressed);
        QCOMPARE(kzw::speech::soundServerAddressed(
                     pulseServer, runtimeDir, [&](const QString& path) { return existing.contains(path); }),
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

    // A word asked for while the engine is still starting is not lost: the last one asked for is
    // spoken once the engine is ready, once; an engine that fails meanwhile says why and speaks nothing.
    void wordsWhileTheEngineStarts_data() {
        QTest::addColumn<bool>("readyAtOnce");
        QTest::addColumn<bool>("failsFirst");
        QTest::addColumn<QStringList>("said");
        QTest::newRow("ready at once") << true << false << QStringList{"abandon", "abide"};
        QTest::newRow("ready late: the last word asked for") << false << false << QStringList{"abide"};
        QTest::newRow("fails while starting") << false << true << QStringList{};
    }
    void wordsWhileTheEngineStarts() {
        QFETCH(bool, readyAtOnce);
        QFETCH(bool, failsFirst);
        QFETCH(QStringList, said);
        LateEngine* engine = nullptr;
        TextToSpeechSpeaker speaker({}, [&engine, readyAtOnce](QString*) {
            auto made = std::make_unique<LateEngine>();
            made->ready = readyAtOnce;
            engine = made.get();
            return made;
        });
        QSignalSpy changed(&speaker, &Speaker::availabilityChanged);
        speaker.say(QStringLiteral("abandon"));
        QVERIFY(engine);
        speaker.say(QStringLiteral("abide"));
        if (failsFirst)
            engine->fail(QStringLiteral("朗读失败：声音设备不可用"));
        if (!readyAtOnce)
            engine->becomeReady();
        QCOMPARE(engine->said, said);
        QCOMPARE(speaker.isAvailable(), !failsFirst);
        QCOMPARE(changed.count(), failsFirst ? 1 : 0);
        if (failsFirst)
            QCOMPARE(speaker.unavailableReason(), QStringLiteral("朗读失败：声音设备不可用"));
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
