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
    const auto result =
        runTool("sqlite3", {path, QStringLiteral("select quote(%1) from word order by rowid;").arg(column)});
    return result.out.split('\n', Qt::SkipEmptyParts);
}

} // namespace

class TestWordQuery : public QObject {
    Q_OBJECT
private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_path = m_dir->filePath("wd.cfg");
    }
    void cleanup() {
        m_query.reset();
        m_db.reset();
    }

    void designStatementText() {
        WordQuery query;
        query.setStatement(QString::fromUtf16(DesignWordStatement));
        QCOMPARE(query.statementText(), QStringLiteral("select   * from word\r\n"));
        QCOMPARE(query.statementText().size(), 22);
        query.setStatement(QStringLiteral("select word from word"));
        QCOMPARE(query.statementText(), QStringLiteral("select word from word\r\n"));
    }

    void countTextForms_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << 0 << QStringLiteral("0个词条");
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
        QCOMPARE(m_query->currentRow(), 0);
        QStringList words;
        for (int row = 0; row < 4; ++row)
            words << m_query->valueAt(row, "word").value.toString();
        QCOMPARE(words, (QStringList{"zeal", "abide", "mute", "abandon"}));
        QVERIFY(m_query->hasColumn("webdetails"));
        QVERIFY(m_query->hasColumn("KIND"));
    }

    void boundParameterAndStatementForms_data() {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QVariantList>("parameters");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("letter") << "select checkbox,color,word,details,webdetails from word where kind=?"
                                << QVariantList{"A"} << QStringList{"abide", "abandon"};
        QTest::newRow("letter and level")
            << "select checkbox,color,word,details,webdetails from word where kind=? and color=255"
            << QVariantList{"A"} << QStringList{"abandon"};
        QTest::newRow("apostrophe finds nothing")
            << "select checkbox,color,word,details,webdetails from word where kind=?" << QVariantList{"A'"}
            << QStringList{};
        QTest::newRow("design statement with line break and level")
            << "select   * from word\r\n where color is not null" << QVariantList{}
            << QStringList{"zeal", "abandon"};
        QTest::newRow("own ordering kept") << "select word from word order by word desc" << QVariantList{}
                                           << QStringList{"zeal", "mute", "abide", "abandon"};
    }
    void boundParameterAndStatementForms() {
        QFETCH(QString, statement);
        QFETCH(QVariantList, parameters);
        QFETCH(QStringList, words);
        openWith({word("zeal", 7829503), word("abide"), word("mute"), word("abandon", 255)});
        m_query->close();
        m_query->setStatement(statement, parameters);
        m_query->open();
        QStringList found;
        for (int row = 0; row < m_query->rowCount(); ++row)
            found << m_query->valueAt(row, "word").value.toString();
        QCOMPARE(found, words);
        QCOMPARE(m_query->currentRow(), words.isEmpty() ? -1 : 0);
    }

    void rejectedStatementLeavesQueryClosed_data() {
        QTest::addColumn<QString>("statement");
        QTest::newRow("syntax") << "select checkbox,color,word from word where kind='A''";
        QTest::newRow("unknown column") << "select nosuch from word";
        QTest::newRow("unknown table") << "select * from words";
        QTest::newRow("not a word select") << "delete from word";
    }
    void rejectedStatementLeavesQueryClosed() {
        QFETCH(QString, statement);
        openWith({word("abide")});
        QSignalSpy reset(m_query.get(), &WordQuery::resultChanged);
        m_query->setStatement(statement);
        QVERIFY_THROWS_EXCEPTION(StoreError, m_query->open());
        QVERIFY(!m_query->isOpen());
        QCOMPARE(m_query->rowCount(), 0);
        QCOMPARE(m_query->currentRow(), -1);
        QVERIFY(reset.count() >= 1);
        release();
        QCOMPARE(columnOnDisk(m_path, "word"), QStringList{"'abide'"});
    }

    void strictAndLongTextReads() {
        WordRow nulls;
        nulls.word = QVariant();
        nulls.details = QVariant();
        nulls.webdetails = QVariant();
        openWith({nulls});
        QVERIFY_THROWS_EXCEPTION(StoreError, m_query->text("word"));
        QVERIFY_THROWS_EXCEPTION(StoreError, m_query->text("details"));
        QCOMPARE(m_query->text("webdetails"), QStringLiteral(""));
        QVERIFY(!m_query->value("webdetails").isNull());
        QVERIFY(m_query->value("color").isNull());
        QVERIFY_THROWS_EXCEPTION(StoreError, m_query->value("nosuchcolumn"));
    }

    // The table has no key; two identical rows must still be told apart when posting.
    void postWritesTheCurrentRowOnly() {
        openWith({word("twin"), word("twin"), word("other")});
        QSignalSpy changed(m_query.get(), &WordQuery::rowChanged);
        m_query->setCurrentRow(1);
        m_query->edit();
        m_query->assign("color", 7829503);
        QCOMPARE(m_query->value("color").value.toInt(), 7829503); // visible while editing
        m_query->post();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toInt(), 1);
        QCOMPARE(m_query->valueAt(1, "color").value.toInt(), 7829503);
        release();
        QCOMPARE(columnOnDisk(m_path, "color"), (QStringList{"NULL", "7829503", "NULL"}));

        reopen();
        m_query->setCurrentRow(1);
        m_query->edit();
        m_query->assign("color", QVariant());
        m_query->post();
        QCOMPARE(m_query->state(), WordQuery::State::Browse);
        release();
        QCOMPARE(columnOnDisk(m_path, "color"), (QStringList{"NULL", "NULL", "NULL"}));
    }

    void editOnEmptyResultChangesNothing() {
        openWith({word("abide")});
        m_query->close();
        m_query->setStatement("select * from word where kind=?", {"Q"});
        m_query->open();
        QCOMPARE(m_query->rowCount(), 0);
        QVERIFY_THROWS_EXCEPTION(StoreError, m_query->edit());
        QVERIFY_THROWS_EXCEPTION(StoreError, m_query->assign("color", 255));
        QVERIFY_THROWS_EXCEPTION(StoreError, m_query->post());
        release();
        QCOMPARE(columnOnDisk(m_path, "word"), QStringList{"'abide'"});
    }

    void editOnClosedQueryFails() {
        openWith({word("abide")});
        m_query->close();
        QVERIFY_THROWS_EXCEPTION(StoreError, m_query->edit());
    }

    // Reading rows in blocks gives what reading them one by one gives, however they lie in the table,
    // and rows deleted since the list was made read as missing in their place.
    void blockReadsMatchSingleReads_data() {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("deleted"); // rowids deleted after the list was made
        QTest::newRow("consecutive rows") << "select * from word" << 3 << 20 << "";
        QTest::newRow("consecutive rows, some gone") << "select * from word" << 3 << 20 << "4,10,11,23";
        QTest::newRow("every third row") << "select * from word where kind='B'" << 0 << 30 << "";
        QTest::newRow("every third row, one gone") << "select * from word where kind='B'" << 0 << 30 << "5";
        QTest::newRow("scattered far apart") << "select * from word where color=255" << 0 << 10 << "";
        QTest::newRow("descending order") << "select * from word order by rowid desc" << 5 << 40 << "";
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
            if (i % 7 == 0)
                row.details = QVariant();
            rows << row;
        }
        openWith(rows);
        m_query->close();
        m_query->setStatement(statement);
        m_query->open();
        if (!deleted.isEmpty())
            m_db->exec(QStringLiteral("delete from word where rowid in (%1)").arg(deleted));
        const QStringList columns = m_query->hasColumn("details") ? QStringList{"word", "color", "details"}
                                                                  : QStringList{"word", "c"};
        const auto block = m_query->valuesOfRows(first, count, columns);
        QCOMPARE(int(block.size()), qMin(count, m_query->rowCount() - first));
        int missing = 0;
        m_query->visitRows(first, count, columns, [&](int offset, const std::vector<FieldValue>& values) {
            QCOMPARE(values[0].value, block[size_t(offset)][0].value);
            missing += values[0].isNull() ? 1 : 0;
        });
        QCOMPARE(missing, deleted.isEmpty() ? 0 : int(deleted.split(',').size())); // every deleted one lies in the block
        for (int i = 0; i < int(block.size()); ++i) {
            const auto single = m_query->valuesAt(first + i, columns);
            for (int c = 0; c < columns.size(); ++c) {
                QCOMPARE(block[i][c].value, single[c].value);
                QCOMPARE(block[i][c].isNull(), single[c].isNull());
            }
        }
    }

    void navigation() {
        openWith({word("a1"), word("a2"), word("a3")});
        QSignalSpy moved(m_query.get(), &WordQuery::currentRowChanged);
        m_query->next();
        m_query->next();
        m_query->next(); // stays on the last row
        QCOMPARE(m_query->currentRow(), 2);
        QCOMPARE(m_query->text("word"), QStringLiteral("a3"));
        m_query->first();
        QCOMPARE(m_query->currentRow(), 0);
        QCOMPARE(moved.count(), 3);
    }

private:
    void openWith(const QList<WordRow>& rows) {
        writeWordFile(m_path, rows);
        reopen();
    }
    void reopen() {
        m_db = openStore(m_path);
        m_query = std::make_unique<WordQuery>();
        m_query->setDatabase(m_db.get());
        m_query->setStatement(QString::fromUtf16(DesignWordStatement));
        m_query->open();
    }

    // Closes the store so that other processes may read the file again.
    void release() {
        m_query.reset();
        m_db.reset();
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
    std::unique_ptr<sql::Database> m_db;
    std::unique_ptr<WordQuery> m_query;
};

QTEST_GUILESS_MAIN(TestWordQuery)
#include "tst_wordquery.moc"
