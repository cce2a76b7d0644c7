// Which speech engine and which English locale the engine module picks, and what it says of an
// engine that cannot speak.
#include "speech/speechengines.h"

#include <QtTest>

using namespace kzw::speech;

// The functions under test get their facts as arguments, so no result here depends on the
// plug-ins, voices or sound devices of the machine that runs the test.
class TestSpeechEngines : public QObject {
    Q_OBJECT
private slots:
    // "speechd" needs both conditions at once: its plug-in in the list and a running dispatcher.
    // The rows take away one at a time, and the answer falls back to "flite" even where the list
    // does not name it, as with {"speechd"} and false.
    void engine_data() {
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<bool>("dispatcher");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("dispatcher running") << QStringList{"speechd", "flite"} << true << "speechd";
        QTest::newRow("dispatcher not running") << QStringList{"speechd", "flite"} << false << "flite";
        QTest::newRow("only the dispatcher's plug-in, not running")
            << QStringList{"speechd"} << false << "flite";
        QTest::newRow("dispatcher running without its plug-in") << QStringList{"flite"} << true << "flite";
        QTest::newRow("another Qt engine is never preferred")
            << QStringList{"speechd", "mock"} << false << "flite";
        QTest::newRow("no Qt plug-in at all") << QStringList{} << true << "flite";
    }
    void engine() {
        QFETCH(QStringList, installed);
        QFETCH(bool, dispatcher);
        QFETCH(QString, chosen);
        QCOMPARE(chooseSpeechEngine(installed, dispatcher), chosen);
    }

    // The expected locale stands behind a less preferred one where both are English, so taking the
    // first English entry would fail: {zh, gb, us} must give en_US although gb comes earlier.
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
        // "C" is the name QLocale::c() reports, so this row and the next check the fallback.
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
        QTest::newRow("error without text")
            << int(QTextToSpeech::Error) << "" << false << "语音引擎无法使用，无法朗读";
        // The spaces around the detail are part of the test: withDetail() must trim them before it
        // joins the text to the message with a full-width colon.
        QTest::newRow("error with text") << int(QTextToSpeech::Error) << " no audio device " << false
                                         << "语音引擎无法使用，无法朗读：no audio device";
    }
    void reasonFromState() {
        QFETCH(int, state);
        QFETCH(QString, detail);
        QFETCH(bool, usable);
        QFETCH(QString, shown);
        QCOMPARE(speechStateUsable(QTextToSpeech::State(state)), usable);
        // A usable state has no message to build, so the "shown" column of those rows stays empty
        // and is not compared.
        if (!usable)
            QCOMPARE(withDetail(QStringLiteral("语音引擎无法使用，无法朗读"), detail), shown);
    }
};

QTEST_GUILESS_MAIN(TestSpeechEngines)
#include "tst_speechengines.moc"
