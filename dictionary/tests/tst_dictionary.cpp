// The words of an imported file, and their look-up in the dictionary store.
#include "dictionary/dictionary.h"
#include "testsupport/fixtures.h"
#include "vocabulary/levels.h"
#include "vocabulary/wordexport.h"
#include "vocabulary/wordimport.h"

#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

using namespace kzw;

namespace {

// The encoder is chosen by name because GB18030 is not among the encodings QStringConverter lists
// as constants.
QByteArray gb18030(const QString& text) {
    return QStringEncoder("GB18030")(text);
}

} // namespace

// Covers two stages of an import: taking words out of a file's bytes, and finding those words in a
// store written for the test.
class TestDictionary : public QObject {
    Q_OBJECT
private slots:
    void importedWords_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QString>("refusal"); // a part of why the file is refused; empty: it is text
        // One row holds both line endings, an empty line, surrounding blanks and a repeat; "apple"
        // is expected once, at its first place.
        QTest::newRow("one word per line") << QByteArray("apple\nbanana\r\n\n  cherry  \napple\n")
                                           << QStringList{"apple", "banana", "cherry"} << QString();
        // The literal is split because "a" is a hex digit: joined up, "\xBFa" would be read as one
        // escape.
        QTest::newRow("a byte-order mark") << QByteArray("\xEF\xBB\xBF" "apple\n") << QStringList{"apple"} << QString();
        QTest::newRow("UTF-8 with the Chinese after the word")
            << QStringLiteral("apple 苹果\nbanana\t香蕉\n").toUtf8() << QStringList{"apple", "banana"} << QString();
        QTest::newRow("GB18030 with the Chinese after the word")
            << gb18030(QStringLiteral("apple 苹果\r\nbanana 香蕉\r\n")) << QStringList{"apple", "banana"} << QString();
        // The glosses have two lines or one, yet only the headwords may come back as words.
        QTest::newRow("the text export")
            << exportRowBytes("abandon", QStringLiteral("v. 放弃\nn. 放任")) + exportRowBytes("abide", QStringLiteral("v. 忍受"))
            << QStringList{"abandon", "abide"} << QString();
        // The quotes in the second headword must survive the trip through the export's format, and
        // the header must not give a word.
        QTest::newRow("Anki notes")
            << ankiHeaderBytes() + ankiRowBytes("abandon", QStringLiteral("v. 放弃\nn. 放任"), level::One) +
                   ankiRowBytes("say \"hi\"", QStringLiteral("打招呼"), {})
            << QStringList{"abandon", "say \"hi\""} << QString();
        QTest::newRow("tab-separated values")
            << tsvRowBytes("abandon", QStringLiteral("v. 放弃")) + tsvRowBytes("zone", QStringLiteral("n. 地带"))
            << QStringList{"abandon", "zone"} << QString();
        // No words, but no refusal either: an empty list alone does not mean that the file was
        // turned down.
        QTest::newRow("nothing but blanks") << QByteArray(" \r\n\t\n") << QStringList{} << QString();
        // Files that are not text give no word at all, whatever words their bytes happen to spell.
        QByteArray random(64 * 1024, '\0');
        // The fixed seed gives the same bytes on each run. Among 65536 random bytes about 256 are
        // zero, so the NUL check is the one expected to answer.
        QRandomGenerator generator(20261214);
        generator.fillRange(reinterpret_cast<quint32*>(random.data()), random.size() / 4);
        QTest::newRow("random bytes") << random << QStringList{} << "空字节";
        // The length is given because the constructor would otherwise stop at the NUL: 6 bytes for
        // "apple" and its line end, 2 for the NUL line, 7 for "banana".
        QTest::newRow("words around a NUL byte") << QByteArray("apple\n\0\nbanana\n", 15) << QStringList{} << "空字节";
        QTest::newRow("neither UTF-8 nor GB18030") << QByteArray("apple\n\x80\xff\x80\nZ\na\n") << QStringList{}
                                                   << "GB18030";
        QTest::newRow("control characters") << QByteArray("apple\n\x01\x02\x1b[0m\nbanana\n") << QStringList{}
                                            << "控制字符";
        QTest::newRow("a form feed is text") << QByteArray("apple\n\fbanana\n") << QStringList{"apple", "banana"}
                                             << QString();
    }
    void importedWords() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, words);
        QFETCH(QString, refusal);
        QCOMPARE(kzw::importedWords(bytes), words);
        const QString why = kzw::whyNotText(bytes);
        // An accepted file must give no reason at all; a refused one only has to contain the
        // expected part, so the rest of the message may change.
        QVERIFY2(refusal.isEmpty() ? why.isEmpty() : why.contains(refusal), qPrintable(why));
    }

    void lookUp() {
        QTemporaryDir dir;
        const QString path = Dictionary::pathIn(dir.path());
        // "abandon" is stored with a level so that the null colour checked below shows that
        // lookUpAll removed it.
        test::writeWordFile(path, {test::word("abandon", level::Two), test::word("abide"), test::word("Zeus")});
        const Dictionary dictionary(path);
        // "Abide" is found through its lower case and "Zeus" as written. "zeus" is not, since a
        // look-up never tries capitals.
        const ImportLookup lookup = lookUpAll(dictionary, {"abandon", "Abide", "Zeus", "zeus", "nonesuch"});
        QStringList found;
        for (const BookEntry& entry : lookup.found) {
            found << entry.word;
            QVERIFY(entry.color.isNull()); // the book gives each word its own level
            QCOMPARE(entry.details.toString(), entry.word + QStringLiteral(" 的词义"));
        }
        // Both lists must keep the order of the words asked for.
        QCOMPARE(found, (QStringList{"abandon", "abide", "Zeus"}));
        QCOMPARE(lookup.notFound, (QStringList{"zeus", "nonesuch"}));
    }
};

// The tests need no window, so they run on a QCoreApplication, without a display.
QTEST_GUILESS_MAIN(TestDictionary)
#include "tst_dictionary.moc"
