// The live word query: statement text, order, rejected statements, strict reads and posting back.
#include "testsupport/fixtures.h"
#include "vocabulary/sqlite.h"
#include "vocabulary/store.h"
#include "vocabulary/storeerror.h"
#include "vocabulary/wordlist.h"
#include "vocabulary/wordquery.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace kzw;
using namespace kzw::test;

namespace {

// Reads one column of every row through a separate connection, in stored order.
QStringList columnOnDisk(const QString& path, const QString& column) {
    // quote() puts text in single quotes and writes a null as NULL, so the two can be told apart.
    // The column name is pasted into the statement, not bound. The tool is another process and can
    // read the file only after the store is closed.
    const auto result =
        runTool("sqlite3", {path, QStringLiteral("select quote(%1) from word order by rowid;").arg(column)});
    // Drops the empty part after the last newline. No row is lost by it, since quote() gives even
    // a null some output.
    return result.out.split('\n', Qt::SkipEmptyParts);
}

} // namespace

// Runs WordQuery on small word files written afresh for each case. openWith writes the file, opens
// the store and leaves the query open with the design statement; tests of other statements then
// close it, set their own and open it again. Columns are read through valueAt, valuesAt or
// visitBlock, changes are watched through signals, and the file itself is read by a separate
// process once release() has closed the store.
class TestWordQuery : public QObject {
    Q_OBJECT
private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_path = m_dir->filePath("wd.cfg");
    }
    void cleanup() {
        // The query goes first because it was given a plain pointer to the database.
        m_query.reset();
        m_db.reset();
    }

    void designStatementText() {
        WordQuery query;
        query.setStatement(QString::fromUtf16(DesignWordStatement));
        QCOMPARE(query.statementText(), QStringLiteral("select   * from word\r\n"));
        // 20 characters and the added line break of two: the three spaces after select are kept as
        // they were written.
        QCOMPARE(query.statementText().size(), 22);
        query.setStatement(QStringLiteral("select word from word"));
        QCOMPARE(query.statementText(), QStringLiteral("select word from word\r\n"));
    }

    void countTextForms_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << 0 << QStringLiteral("0个词条");
        // 1234 has to appear without a thousands separator, whatever the locale would put there.
        QTest::newRow("thousands, no separator") << 1234 << QStringLiteral("1234个词条");
        QTest::newRow("cet6") << 5407 << QStringLiteral("5407个词条");
    }
    void countTextForms() {
        QFETCH(int, rows);
        QFETCH(QString, text);
        QCOMPARE(countText(rows), text);
    }

    void resultKeepsStoredOrder() {
        // Stored order differs from both alphabetical and letter-group order.
        openWith({word("zeal"), word("abide"), word("mute"), word("abandon")});
        QCOMPARE(m_query->rowCount(), 4);
        QStringList words;
        for (int row = 0; row < 4; ++row)
            words << m_query->valueAt(row, "word").value.toString();
        QCOMPARE(words, (QStringList{"zeal", "abide", "mute", "abandon"}));
        QVERIFY(m_query->hasColumn("webdetails"));
        // The statements in this file write the column as kind; it has to be found in capitals as
        // well.
        QVERIFY(m_query->hasColumn("KIND"));
    }

    void boundParameterAndStatementForms_data() {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QVariantList>("parameters");
        QTest::addColumn<QStringList>("words");
        // The words come in stored order, abide before abandon, not in alphabetical order.
        QTest::newRow("letter") << "select checkbox,color,word,details,webdetails from word where kind=?"
                                << QVariantList{"A"} << QStringList{"abide", "abandon"};
        QTest::newRow("letter and level")
            << "select checkbox,color,word,details,webdetails from word where kind=? and color=255"
            << QVariantList{"A"} << QStringList{"abandon"};
        // The apostrophe travels as a bound value, so it is compared as a character and cannot end
        // a string in the statement.
        QTest::newRow("apostrophe finds nothing")
            << "select checkbox,color,word,details,webdetails from word where kind=?" << QVariantList{"A'"}
            << QStringList{};
        // Two of the four words have a color, zeal with 7829503 and abandon with 255; the other
        // two hold null.
        QTest::newRow("design statement with line break and level")
            << "select   * from word\r\n where color is not null" << QVariantList{}
            << QStringList{"zeal", "abandon"};
        QTest::newRow("own ordering kept") << "select word from word order by word desc" << QVariantList{}
                                           << QStringList{"zeal", "mute", "abide", "abandon"};
        // Recognising the statement must not depend on letter case, on single spaces between words
        // or on the semicolon being absent.
        QTest::newRow("capitals, blank lines and a terminator")
            << "\r\n SELECT\r\n  word\tFROM\r\nWord WHERE kind=? ;\r\n"
            << QVariantList{"A"} << QStringList{"abide", "abandon"};
        QTest::newRow("own ordering in capitals") << "select word from word ORDER\tBY word" << QVariantList{}
                                                  << QStringList{"abandon", "abide", "mute", "zeal"};
        QTest::newRow("own grouping kept") << "select word from word group  by word" << QVariantList{}
                                           << QStringList{"abandon", "abide", "mute", "zeal"};
        // The first "word" here is a column, so the table has to be recognised by its place after
        // from.
        QTest::newRow("a column named like the table")
            << "select word,word from word where color=255" << QVariantList{} << QStringList{"abandon"};
    }
    void boundParameterAndStatementForms() {
        QFETCH(QString, statement);
        QFETCH(QVariantList, parameters);
        QFETCH(QStringList, words);
        openWith({word("zeal", 7829503), word("abide"), word("mute"), word("abandon", 255)});
        // openWith has already opened the design statement; the new one takes effect with the
        // open() that follows.
        m_query->close();
        m_query->setStatement(statement, parameters);
        m_query->open();
        QStringList found;
        for (int row = 0; row < m_query->rowCount(); ++row)
            found << m_query->valueAt(row, "word").value.toString();
        // Comparing lists checks the order along with the content.
        QCOMPARE(found, words);
    }

    void rejectedStatementLeavesQueryClosed_data() {
        QTest::addColumn<QString>("statement");
        // The doubled quote stands for one apostrophe inside the string, so the string is never
        // closed.
        QTest::newRow("syntax") << "select checkbox,color,word from word where kind='A''";
        QTest::newRow("unknown column") << "select nosuch from word";
        QTest::newRow("unknown table") << "select * from words";
        // Valid SQL that would empty the table if it were run, so it has to be refused beforehand.
        QTest::newRow("not a word select") << "delete from word";
    }
    void rejectedStatementLeavesQueryClosed() {
        QFETCH(QString, statement);
        openWith({word("abide")});
        // Created after openWith, so signals from the first, successful opening are not counted.
        QSignalSpy reset(m_query.get(), &WordQuery::resultChanged);
        m_query->setStatement(statement);
        QVERIFY_THROWS_EXCEPTION(StoreError, m_query->open());
        QVERIFY(!m_query->isOpen());
        QCOMPARE(m_query->rowCount(), 0);
        // Whoever shows the list has to hear that the old rows are gone, even though the new
        // statement failed.
        QVERIFY(reset.count() >= 1);
        // The store is held exclusively, so the sqlite3 tool could not read the file without this.
        release();
        QCOMPARE(columnOnDisk(m_path, "word"), QStringList{"'abide'"});
    }

    void strictAndLongTextReads() {
        WordRow nulls;
        nulls.word = QVariant();
        nulls.details = QVariant();
        nulls.webdetails = QVariant();
        openWith({nulls});
        // A null word or details is an error for fieldText, while a null webdetails, a long text,
        // reads as text.
        QVERIFY_THROWS_EXCEPTION(StoreError, fieldText(m_query->valueAt(0, "word"), "word"));
        QVERIFY_THROWS_EXCEPTION(StoreError, fieldText(m_query->valueAt(0, "details"), "details"));
        QCOMPARE(fieldText(m_query->valueAt(0, "webdetails"), "webdetails"), QStringLiteral(""));
        // The null on disk is already turned into text by valueAt; color keeps its null.
        QVERIFY(!m_query->valueAt(0, "webdetails").isNull());
        QVERIFY(m_query->valueAt(0, "color").isNull());
        // An unknown column fails in valueAt itself, before fieldText comes into play.
        QVERIFY_THROWS_EXCEPTION(StoreError, m_query->valueAt(0, "nosuchcolumn"));
    }

    // A row written elsewhere (by its row id) is told to whoever shows the list, by its list row:
    // the table has no key, and of two identical rows only the one written is named.
    void aWrittenRowIsTold_data() {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<int>("written"); // the table row (1-based rowid)
        QTest::addColumn<int>("told");    // the list row told, -1 for none
        // Row ids count from 1 and list rows from 0, so row id 2 is list row 1.
        QTest::newRow("the second twin") << "select * from word" << 2 << 1;
        // Descending, the list holds row ids 3, 2, 1, which puts row id 2 at list row 1 again,
        // this time by its place in the list and not by subtracting one.
        QTest::newRow("in a list of its own order") << "select * from word order by rowid desc" << 2 << 1;
        QTest::newRow("a row the list does not show") << "select * from word where word='other'" << 2 << -1;
    }
    void aWrittenRowIsTold() {
        QFETCH(QString, statement);
        QFETCH(int, written);
        QFETCH(int, told);
        openWith({word("twin"), word("twin"), word("other")});
        m_query->close();
        m_query->setStatement(statement);
        m_query->open();
        QSignalSpy changed(m_query.get(), &WordQuery::rowChanged);
        // Nothing is written here; the call only reports a write, as code that had changed the row
        // would do.
        m_query->rowWritten(written);
        // Exactly one signal: the identical twin must not be told as well.
        QCOMPARE(changed.count(), told < 0 ? 0 : 1);
        if (told >= 0)
            QCOMPARE(changed.first().first().toInt(), told);
    }

    // Reading rows in blocks gives what reading them one by one gives, however they lie in the table,
    // and rows deleted since the list was made read as missing in their place.
    void blockReadsMatchSingleReads_data() {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("deleted"); // rowids deleted after the list was made
        QTest::newRow("consecutive rows") << "select * from word" << 3 << 20 << "";
        // List rows 3 to 22 are row ids 4 to 23, so the deleted ones are the first, the last and
        // two neighbours inside the block.
        QTest::newRow("consecutive rows, some gone") << "select * from word" << 3 << 20 << "4,10,11,23";
        // The first letters run A, B, C in turn, so the B words have row ids 2, 5, 8 and so on;
        // row id 5, deleted in the next case, is the second in the list.
        QTest::newRow("every third row") << "select * from word where kind='B'" << 0 << 30 << "";
        QTest::newRow("every third row, one gone") << "select * from word where kind='B'" << 0 << 30 << "5";
        // Only every 97th word has a color: row ids 1, 98, 195 and 292. The block of 10 is thus
        // cut to 4 rows.
        QTest::newRow("scattered far apart") << "select * from word where color=255" << 0 << 10 << "";
        // Skipping five from the end of 300, the block runs from row id 295 down to 256.
        QTest::newRow("descending order") << "select * from word order by rowid desc" << 5 << 40 << "";
        // Only 10 of the 64 rows asked for exist, list rows 290 to 299.
        QTest::newRow("block past the end") << "select * from word" << 290 << 64 << "";
        QTest::newRow("expression column") << "select word, color+1 as c from word" << 0 << 5 << "";
    }
    void blockReadsMatchSingleReads() {
        QFETCH(QString, statement);
        QFETCH(int, first);
        QFETCH(int, count);
        QFETCH(QString, deleted);
        QList<WordRow> rows;
        for (int i = 0; i < 300; ++i) {
            WordRow row = word(QStringLiteral("%1w%2").arg(QChar(u"ABC"[i % 3])).arg(i),
                               i % 97 == 0 ? QVariant(255) : QVariant());
            // Nulls in living rows, so that a missing value in details does not by itself mean a
            // deleted row.
            if (i % 7 == 0)
                row.details = QVariant();
            rows << row;
        }
        openWith(rows);
        m_query->close();
        m_query->setStatement(statement);
        m_query->open();
        // Deleted through the connection that holds the store, after open(), so the list still
        // counts these rows.
        if (!deleted.isEmpty())
            m_db->exec(QStringLiteral("delete from word where rowid in (%1)").arg(deleted));
        const QStringList columns = m_query->hasColumn("details") ? QStringList{"word", "color", "details"}
                                                                  : QStringList{"word", "c"};
        // The block ends with the list, so count is only an upper limit.
        const int rowsInBlock = qMin(count, m_query->rowCount() - first);
        std::vector<QVariantList> block(static_cast<size_t>(rowsInBlock));
        int visited = 0;
        // The offset counts from first, not from the top of the list. The values are copied into
        // block during the visit for the comparison below.
        m_query->visitBlock(first, count, columns, [&](int offset, const WordQuery::BlockRow& row) {
            ++visited;
            for (int c = 0; c < columns.size(); ++c)
                block[size_t(offset)] << row.value(c);
        });
        // Deleted rows must be visited as well, or the later rows would no longer be matched to
        // their places.
        QCOMPARE(visited, rowsInBlock);
        int missing = 0;
        for (int i = 0; i < rowsInBlock; ++i) {
            const auto single = m_query->valuesAt(first + i, columns);
            // Each generated row has a word, so a null in column 0 can only mean that the row is
            // gone.
            missing += block[size_t(i)][0].isNull() ? 1 : 0;
            for (int c = 0; c < columns.size(); ++c)
                QCOMPARE(block[size_t(i)][c], single[size_t(c)].value);
        }
        QCOMPARE(missing, deleted.isEmpty()
                              ? 0
                              : int(deleted.split(',').size())); // every deleted one lies in the block
    }

private:
    void openWith(const QList<WordRow>& rows) {
        writeWordFile(m_path, rows);
        reopen();
    }
    void reopen() {
        // openStore runs before the old m_db is let go, so a store still open would cause a
        // refusal; release() or cleanup() has to come first.
        m_db = openStore(m_path);
        m_query = std::make_unique<WordQuery>();
        // Database and statement are both set before open(), which runs the one on the other.
        m_query->setDatabase(m_db.get());
        m_query->setStatement(QString::fromUtf16(DesignWordStatement));
        m_query->open();
    }

    // Closes the store so that other processes may read the file again.
    void release() {
        m_query.reset();
        m_db.reset();
    }

    // Members are destroyed in reverse order: the query, then the database it points to, and the
    // folder with the file last.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
    std::unique_ptr<sql::Database> m_db;
    std::unique_ptr<WordQuery> m_query;
};

QTEST_GUILESS_MAIN(TestWordQuery)
#include "tst_wordquery.moc"
