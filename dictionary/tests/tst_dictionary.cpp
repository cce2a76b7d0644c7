// The words of an imported file, and their look-up in the dictionary store.
#include "dictionary/dictionary.h"
#include "testsupport/fixtures.h"
#include "vocabulary/levels.h"
#include "vocabulary/wordexport.h"
#include "vocabulary/wordimport.h"

#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

using namespace kzw;

namespace {

QByteArray gb18030(const QString& text) {
    return QStringEncoder("GB18030")(text);
}

} // namespace

class TestDictionary : public QObject {
    Q_OBJECT
private slots:
    void importedWords_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("one word per line") << QByteArray("apple\nbanana\r\n\n  cherry  \napple\n")
                                           << QStringList{"apple", "banana", "cherry"};
        QTest::newRow("a byte-order mark") << QByteArray("\xEF\xBB\xBF" "apple\n") << QStringList{"apple"};
        QTest::newRow("UTF-8 with the Chinese after the word")
            << QStringLiteral("apple 苹果\nbanana\t香蕉\n").toUtf8() << QStringList{"apple", "banana"};
        QTest::newRow("GB18030 with the Chinese after the word")
            << gb18030(QStringLiteral("apple 苹果\r\nbanana 香蕉\r\n")) << QStringList{"apple", "banana"};
        QTest::newRow("the text export")
            << exportRowBytes("abandon", QStringLiteral("v. 放弃\nn. 放任")) + exportRowBytes("abide", QStringLiteral("v. 忍受"))
            << QStringList{"abandon", "abide"};
        QTest::newRow("Anki notes")
            << ankiHeaderBytes() + ankiRowBytes("abandon", QStringLiteral("v. 放弃\nn. 放任"), level::One) +
                   ankiRowBytes("say \"hi\"", QStringLiteral("打招呼"), {})
            << QStringList{"abandon", "say \"hi\""};
        QTest::newRow("tab-separated values")
            << tsvRowBytes("abandon", QStringLiteral("v. 放弃")) + tsvRowBytes("zone", QStringLiteral("n. 地带"))
            << QStringList{"abandon", "zone"};
        QTest::newRow("nothing but blanks") << QByteArray(" \r\n\t\n") << QStringList{};
    }
    void importedWords() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, words);
        QCOMPARE(kzw::importedWords(bytes), words);
    }

    void lookUp() {
        QTemporaryDir dir;
        const QString path = Dictionary::pathIn(dir.path());
        test::writeWordFile(path, {test::word("abandon", level::Two), test::word("abide"), test::word("Zeus")});
        const Dictionary dictionary(path);
        const ImportLookup lookup = lookUpAll(dictionary, {"abandon", "Abide", "Zeus", "zeus", "nonesuch"});
        QStringList found;
        for (const BookEntry& entry : lookup.found) {
            found << entry.word;
            QVERIFY(entry.color.isNull()); // the book gives each word its own level
            QCOMPARE(entry.details.toString(), entry.word + QStringLiteral(" 的词义"));
        }
        QCOMPARE(found, (QStringList{"abandon", "abide", "Zeus"}));
        QCOMPARE(lookup.notFound, (QStringList{"zeus", "nonesuch"}));
    }
};

QTEST_GUILESS_MAIN(TestDictionary)
#include "tst_dictionary.moc"
