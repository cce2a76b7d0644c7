// The word-list statements: letter forms, level conditions and the trimming rule.
#include "vocabulary/wordlist.h"
#include "vocabulary/wordstatements.h"

#include <QtTest>

using namespace kzw;

namespace {
const QString All = QStringLiteral("select checkbox,color,word,details,webdetails from word");
// Uses All, which is initialised before it because it stands earlier in the same file.
const QString OneLetter = All + QStringLiteral(" where kind=?");
const QString StartUp = QStringLiteral("select   * from word\r\n");
} // namespace

class TestWordStatements : public QObject {
    Q_OBJECT
private slots:
    void letters_data() {
        QTest::addColumn<QString>("letter");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariantList>("parameters");
        QTest::newRow("all words") << "全部词汇" << All << QVariantList{};
        QTest::newRow("all words with blanks around") << "  全部词汇\t" << All << QVariantList{};
        // Together with the case above, this shows that blanks, tabs, line ends and other control
        // characters around the label are ignored when it is recognised.
        QTest::newRow("all words with a control") << "\x01全部词汇\r\n" << All << QVariantList{};
        QTest::newRow("one letter") << "B" << OneLetter << QVariantList{"B"};
        // Trimming serves the comparison with the all-words label alone; any other text is bound
        // exactly as given, so the blank stays in the parameter.
        QTest::newRow("letter with blank stays untrimmed") << "A " << OneLetter << QVariantList{"A "};
        // The label with one more character is no longer the label, so it is bound like a letter.
        QTest::newRow("lower case is not the all-words item")
            << "全部词汇x" << OneLetter << QVariantList{"全部词汇x"};
        // The whole text ends up in the parameter and the statement keeps its single placeholder,
        // so the quotes cannot change the condition.
        QTest::newRow("apostrophe is a value, not SQL")
            << "A' or '1'='1" << OneLetter << QVariantList{"A' or '1'='1"};
        QTest::newRow("empty text") << "" << OneLetter << QVariantList{""};
    }
    void letters() {
        QFETCH(QString, letter);
        QFETCH(QString, text);
        QFETCH(QVariantList, parameters);
        const WordStatement statement = letterStatement(letter);
        QCOMPARE(statement.text, text);
        QCOMPARE(statement.parameters, parameters);
    }

    // The resulting statements for each base form and box.
    void levels_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QVariantList>("parameters");
        QTest::addColumn<int>("color");
        QTest::addColumn<QString>("expected");
        // The base has no condition yet, so the level starts one with where, placed after the
        // base's own CR LF.
        QTest::newRow("start-up, box 1") << StartUp << QVariantList{} << 255 << StartUp + " where color=255";
        // Color 0 asks for any level, not for the value 0, and so becomes "is not null".
        QTest::newRow("start-up, box 4")
            << StartUp << QVariantList{} << 0 << StartUp + " where color is not null";
        QTest::newRow("all words, box 2") << All << QVariantList{} << 7829503 << All + " where color=7829503";
        // The base already has a lower-case where, so the level is joined with and.
        QTest::newRow("letter B, box 3")
            << OneLetter << QVariantList{"B"} << 13158655 << OneLetter + " and color=13158655";
        QTest::newRow("letter B, box 4")
            << OneLetter << QVariantList{"B"} << 0 << OneLetter + " and color is not null";
        // The search for an existing condition is case-sensitive. Just the text is compared here;
        // the statement is not run.
        QTest::newRow("upper-case WHERE is not a condition")
            << All + " WHERE 1" << QVariantList{} << 255 << All + " WHERE 1 where color=255";
    }
    void levels() {
        QFETCH(QString, base);
        QFETCH(QVariantList, parameters);
        QFETCH(int, color);
        QFETCH(QString, expected);
        const WordStatement statement = levelStatement({base, parameters}, color);
        QCOMPARE(statement.text, expected);
        // The color is written into the text as a number, so the base's parameters must come
        // through unchanged, with none added.
        QCOMPARE(statement.parameters, parameters);
    }
};

QTEST_GUILESS_MAIN(TestWordStatements)
#include "tst_wordstatements.moc"
