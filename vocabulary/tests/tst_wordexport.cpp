// The export file: bytes checked against iconv, and failures that must leave an old file alone.
#include "testsupport/fixtures.h"
#include "vocabulary/sqlite.h"
#include "vocabulary/store.h"
#include "vocabulary/wordexport.h"
#include "vocabulary/wordlist.h"
#include "vocabulary/wordquery.h"
#include "vocabulary/wordstatements.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

#include <unistd.h>

using namespace kzw;
using namespace kzw::test;

// Compares exported word lists byte for byte and checks that a failed export leaves the target
// file as it was. openWith writes rows to a word store and leaves an open query on it, which the
// tests pass to exportWordList with a target path and a format. Expected bytes come from outside
// the exporter: iconv for the text format, literals or plain string building for the card formats.
// Tests that need another list close the query, change its statement and reopen it. This macro
// lets ExportFormat travel through QVariant, which the data tables need.
Q_DECLARE_METATYPE(kzw::ExportFormat)

namespace {

// Gives a marker instead of empty bytes when the file cannot be opened. The "empty list" row
// expects an empty file, and a missing one would otherwise pass for it.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The expected bytes, made by iconv from the UTF-8 text rather than by our own encoder.
QByteArray viaIconv(const QString& text) {
    QProcess iconv;
    // GB18030 can encode all of Unicode and keeps the two-byte codes of GBK, so one target covers
    // both the common glosses and the characters outside GBK.
    iconv.start("iconv", {"-f", "UTF-8", "-t", "GB18030"});
    iconv.write(text.toUtf8());
    // iconv reads until its input ends. Without closing the channel it would keep waiting, and
    // waitForFinished would run into its timeout.
    iconv.closeWriteChannel();
    iconv.waitForFinished();
    return iconv.readAllStandardOutput();
}

// Builds a row with a chosen gloss; the default colour is a null QVariant, meaning no level. The
// fixture function is called by its full name because the parameter word hides it.
WordRow row(const QString& word, const QVariant& gloss, const QVariant& color = {}) {
    WordRow r = kzw::test::word(word, color);
    r.details = gloss;
    return r;
}

} // namespace

class TestWordExport : public QObject {
    Q_OBJECT
private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        // Just the path is set here. The file exists once writeOld or an export creates it.
        m_out = m_dir->filePath("英语词汇.txt");
    }
    void cleanup() {
        // The query holds a plain pointer to the database, so it must go first. Closing both here
        // also releases wd.cfg before the next init deletes the folder.
        m_query.reset();
        m_db.reset();
    }

    void fileBytes_data() {
        QTest::addColumn<QList<WordRow>>("rows");
        QTest::addColumn<QString>("expected");
        // An entry is the word, a line break, the gloss and two more line breaks, all CR LF. A
        // blank line therefore follows the last entry too.
        QTest::newRow("two words") << QList<WordRow>{row("abandon", "vt. 放弃"), row("abide", "vi. 遵守")}
                                   << "abandon\r\nvt. 放弃\r\n\r\nabide\r\nvi. 遵守\r\n\r\n";
        QTest::newRow("gloss with its own line breaks")
            << QList<WordRow>{row("deal", "n. 交易\r\nvi. 处理")} << "deal\r\nn. 交易\r\nvi. 处理\r\n\r\n";
        // The emoji and the rare ideograph are surrogate pairs in a QString, so an encoder that
        // works on single UTF-16 units would break them.
        QTest::newRow("characters outside GBK")
            << QList<WordRow>{row("smile", "微笑 😀 𠀀 ǹ")} << "smile\r\n微笑 😀 𠀀 ǹ\r\n\r\n";
        // The gloss line stays although it is empty: one break after the word, one that ends the
        // gloss and one for the blank line.
        QTest::newRow("empty gloss") << QList<WordRow>{row("x", "")} << "x\r\n\r\n\r\n";
        QTest::newRow("empty list") << QList<WordRow>{} << "";
    }
    void fileBytes() {
        QFETCH(QList<WordRow>, rows);
        QFETCH(QString, expected);
        openWith(rows);
        // Longer than some of the expected results, so an export that wrote over the old file
        // without cutting it off would leave a visible tail. For the empty list the file must end
        // up with no bytes.
        writeOld("old content that must go");
        const ExportResult result = exportWordList(*m_query, m_out);
        QVERIFY2(result.ok, qPrintable(result.error));
        // On success lastRow is the index of the last row written: 1 for two words, and -1 for an
        // empty list.
        QCOMPARE(result.lastRow, int(rows.size()) - 1);
        const QByteArray bytes = readAll(m_out);
        QCOMPARE(bytes, viaIconv(expected));
        // The file must not start with a UTF-8 byte order mark, as its content is GB18030.
        QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
        // Twice in a row gives the same file.
        QVERIFY(exportWordList(*m_query, m_out).ok);
        // The second run uses the same open query, so an export must not depend on where an
        // earlier one stopped reading.
        QCOMPARE(readAll(m_out), bytes);
    }

    // The card-program files: exact UTF-8 bytes of the same rows as Anki notes (after their header
    // lines) and as plain tab-separated values.
    void cardFileBytes_data() {
        QTest::addColumn<QList<WordRow>>("rows");
        QTest::addColumn<QByteArray>("anki");
        QTest::addColumn<QByteArray>("tsv");
        // CR LF, a lone LF and a lone CR each turn into one <br>. Replacing CR and LF separately
        // would give two for the first break.
        QTest::newRow("gloss with line breaks")
            << QList<WordRow>{row("deal", "n. 交易\r\nvi. 处理\nadj. x\ry", level::One)}
            << QByteArray("deal\tn. \xE4\xBA\xA4\xE6\x98\x93<br>vi. \xE5\xA4\x84\xE7\x90\x86<br>adj. "
                          "x<br>y\tlevel1\n")
            << QByteArray("deal\tn. \xE4\xBA\xA4\xE6\x98\x93<br>vi. \xE5\xA4\x84\xE7\x90\x86<br>adj. "
                          "x<br>y\n");
        // Tabs separate the fields, so those inside a value become spaces, one for one: the two
        // tabs before c give two spaces.
        QTest::newRow("tab inside a gloss") << QList<WordRow>{row("tab", "a\tb\t\tc", level::Two)}
                                            << QByteArray("tab\ta b  c\tlevel2\n") << QByteArray("tab\ta b  c\n");
        QTest::newRow("tab inside a word")
            << QList<WordRow>{row("ice\tcream", "冰淇淋")}
            << QByteArray("ice cream\t\xE5\x86\xB0\xE6\xB7\x87\xE6\xB7\x8B\t\n")
            << QByteArray("ice cream\t\xE5\x86\xB0\xE6\xB7\x87\xE6\xB7\x8B\n");
        QTest::newRow("characters outside GBK")
            << QList<WordRow>{row("smile", "😀 𠀀 ǹ", level::Three)}
            << QByteArray("smile\t\xF0\x9F\x98\x80 \xF0\xA0\x80\x80 \xC7\xB9\tlevel3\n")
            << QByteArray("smile\t\xF0\x9F\x98\x80 \xF0\xA0\x80\x80 \xC7\xB9\n");
        // Anki lines keep their third field even when there is no level, hence the tab before the
        // line end. The plain file has no such field.
        QTest::newRow("no level, empty gloss")
            << QList<WordRow>{row("x", "")} << QByteArray("x\t\t\n") << QByteArray("x\t\n");
        // A colour that matches no level gives an empty tag rather than an error.
        QTest::newRow("a colour that is no level")
            << QList<WordRow>{row("y", "g", 12345)} << QByteArray("y\tg\t\n") << QByteArray("y\tg\n");
        // In the Anki file a field with quotes is wrapped in quotes and its inner ones are
        // doubled, so "hi" there starts with three. The plain file keeps the quotes as they are.
        QTest::newRow("double quotes") << QList<WordRow>{row("say", "\"hi\" there")}
                                       << QByteArray("say\t\"\"\"hi\"\" there\"\t\n")
                                       << QByteArray("say\t\"hi\" there\n");
        // Both rules apply to one field: the tab becomes a space, and the quotes still cause
        // wrapping and doubling.
        QTest::newRow("tab, quote and a character outside GBK in one gloss")
            << QList<WordRow>{row("mix", "a\t\"b\" 😀", level::Two)}
            << QByteArray("mix\t\"a \"\"b\"\" \xF0\x9F\x98\x80\"\tlevel2\n")
            << QByteArray("mix\ta \"b\" \xF0\x9F\x98\x80\n");
        QTest::newRow("list order") << QList<WordRow>{row("b", "2"), row("a", "1", level::One)}
                                    << QByteArray("b\t2\t\na\t1\tlevel1\n") << QByteArray("b\t2\na\t1\n");
        QTest::newRow("empty list") << QList<WordRow>{} << QByteArray() << QByteArray();
    }
    void cardFileBytes() {
        QFETCH(QList<WordRow>, rows);
        QFETCH(QByteArray, anki);
        QFETCH(QByteArray, tsv);
        openWith(rows);
        writeOld("old content that must go");
        ExportResult result = exportWordList(*m_query, m_out, ExportFormat::Anki);
        QVERIFY2(result.ok, qPrintable(result.error));
        // The header is added here and not in the table, so the "empty list" row expects a file
        // with just these three lines. Column 3 is the field that holds the level.
        QCOMPARE(readAll(m_out), "#separator:tab\n#html:true\n#tags column:3\n" + anki);
        result = exportWordList(*m_query, m_out, ExportFormat::Tsv);
        QVERIFY2(result.ok, qPrintable(result.error));
        const QByteArray bytes = readAll(m_out);
        QCOMPARE(bytes, tsv);
        // Every line has exactly two fields, as card programs that read plain TSV need.
        for (const QByteArray& line : bytes.split('\n')) {
            // Splitting after the final line feed yields one empty piece, which is no line.
            if (!line.isEmpty())
                QCOMPARE(line.count('\t'), 1);
        }
    }

    void gbkCharactersAreGbkBytes() {
        // The character has the two-byte code D6 D0 in GBK. Calling exportRowBytes directly needs
        // neither a store nor iconv.
        QCOMPARE(exportRowBytes("a", "中"), QByteArray("a\r\n\xD6\xD0\r\n\r\n"));
    }

    // Only the rows of the open list are written, in list order.
    void filteredListOnly() {
        openWith({kzw::test::word("one", 255), kzw::test::word("two"), kzw::test::word("three", 255)});
        m_query->close();
        // The second word has no colour and drops out of the list, which leaves one and three.
        m_query->setStatement("select * from word where color=255");
        m_query->open();
        QVERIFY(exportWordList(*m_query, m_out).ok);
        QCOMPARE(QString::fromUtf8(readAll(m_out)).count("\r\n\r\n"), 2);
        QVERIFY(readAll(m_out).startsWith("one\r\n"));
        QVERIFY(!readAll(m_out).contains("two"));
    }

    // Lists longer than a block, read in rowid order or in an order of their own: every row once, in
    // list order, with its own level, and a null stops the export at its row in list order.
    void longListsInListOrder_data() {
        // Added to the select statement as it stands; an empty order reads the table in rowid
        // order.
        QTest::addColumn<QString>("order");
        QTest::addColumn<QList<int>>("nullRows"); // table rows given a null gloss
        QTest::newRow("rowid order") << "" << QList<int>{};
        QTest::newRow("an order of its own") << " order by word desc" << QList<int>{};
        QTest::newRow("rowid order, a null in the third block") << "" << QList<int>{1100};
        // Read in rowid order, the null of table row 5 comes first, but row 9 is earlier in the list.
        QTest::newRow("an order of its own, two nulls in a block")
            << " order by word desc" << QList<int>{5, 9};
    }
    void longListsInListOrder() {
        QFETCH(QString, order);
        QFETCH(QList<int>, nullRows);
        const int count = 1300; // three blocks, and more text than one write
        QList<WordRow> rows;
        for (int i = 0; i < count; ++i) {
            // Padding to four digits makes the order by text match the order by number. Without it
            // w10 would sort before w2, and the reversed list below would not be the expected one.
            const QString word = QStringLiteral("w%1").arg(i, 4, 10, QLatin1Char('0'));
            // Levels recur at every third row, so a level attached to a neighbouring row changes
            // the Anki bytes.
            const QVariant level = i % 3 == 0 ? QVariant(level::Two) : QVariant();
            rows << row(word, QStringLiteral("释义%1 ").arg(i).repeated(8), level);
        }
        for (const int nullRow : nullRows)
            rows[nullRow].details = QVariant();
        openWith(rows);
        m_query->close();
        m_query->setStatement("select * from word" + order);
        m_query->open();
        QList<WordRow> listed = rows;
        // Rows were inserted with rising words, so descending order is exactly the reverse of the
        // table.
        if (!order.isEmpty())
            std::reverse(listed.begin(), listed.end());
        writeOld("keep me");

        // Both formats use the same open query and target. After a success the second export
        // replaces the first; after a failure "keep me" must survive both.
        for (const ExportFormat format : {ExportFormat::Text, ExportFormat::Anki}) {
            const ExportResult result = exportWordList(*m_query, m_out, format);
            if (!nullRows.isEmpty()) {
                // The null rows are listed in rising order, so the last has the highest table row.
                // In descending order that is the one met first.
                const int last = nullRows.last();
                QVERIFY(!result.ok);
                QCOMPARE(result.lastRow, order.isEmpty() ? last : count - 1 - last);
                QVERIFY(result.error.contains("details"));
                QCOMPARE(readAll(m_out), QByteArray("keep me"));
                continue;
            }
            QVERIFY2(result.ok, qPrintable(result.error));
            QString text;
            QByteArray anki = "#separator:tab\n#html:true\n#tags column:3\n";
            for (const WordRow& r : listed) {
                text += r.word.toString() + "\r\n" + r.details.toString() + "\r\n\r\n";
                // Plain joining is enough here, since these glosses hold no tab, quote or line
                // break that the exporter would change.
                anki += (r.word.toString() + '\t' + r.details.toString() + '\t' +
                         (r.color.isNull() ? QString() : QStringLiteral("level2")) + '\n')
                            .toUtf8();
            }
            QCOMPARE(readAll(m_out), format == ExportFormat::Text ? viaIconv(text) : anki);
        }
    }

    void nullStopsAtItsRowAndWritesNothing_data() {
        // Names the column set to null, and also the name that the error text must contain.
        QTest::addColumn<QString>("column");
        QTest::addColumn<ExportFormat>("format");
        QTest::newRow("null gloss") << "details" << ExportFormat::Text;
        QTest::newRow("null word") << "word" << ExportFormat::Text;
        QTest::newRow("null gloss, anki") << "details" << ExportFormat::Anki;
        QTest::newRow("null word, anki") << "word" << ExportFormat::Anki;
        QTest::newRow("null gloss, tsv") << "details" << ExportFormat::Tsv;
        QTest::newRow("null word, tsv") << "word" << ExportFormat::Tsv;
    }
    void nullStopsAtItsRowAndWritesNothing() {
        QFETCH(QString, column);
        QFETCH(ExportFormat, format);
        WordRow broken = row("b", "gloss");
        (column == "details" ? broken.details : broken.word) = QVariant();
        // The broken row stands in the middle, so a good row has already been read when the export
        // fails, and one more would follow if it went on.
        openWith({row("a", "ok"), broken, row("c", "ok")});
        writeOld("keep me");
        const ExportResult result = exportWordList(*m_query, m_out, format);
        QVERIFY(!result.ok);
        // On failure lastRow is the row that could not be exported, here the second one, not the
        // last good one.
        QCOMPARE(result.lastRow, 1);
        QVERIFY(result.error.contains(column));
        QCOMPARE(readAll(m_out), QByteArray("keep me"));
        // Lists all files in the folder: just the store and the old export may be there, so a
        // temporary file from the failed export would show up.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files),
                 (QStringList{"wd.cfg", "英语词汇.txt"})); // no leftovers
    }

    // A list whose statement lacks a column the file needs fails with the reason, and writes nothing.
    void listWithoutTheGlossFails_data() {
        QTest::addColumn<ExportFormat>("format");
        QTest::newRow("text") << ExportFormat::Text;
        QTest::newRow("anki") << ExportFormat::Anki;
    }
    void listWithoutTheGlossFails() {
        QFETCH(ExportFormat, format);
        openWith({row("a", "ok"), row("b", "ok")});
        m_query->close();
        // Leaves out details, so the very first row fails and lastRow is 0.
        m_query->setStatement("select word, color from word");
        m_query->open();
        writeOld("keep me");
        const ExportResult result = exportWordList(*m_query, m_out, format);
        QVERIFY(!result.ok);
        QCOMPARE(result.lastRow, 0);
        QVERIFY2(result.error.contains("details"), qPrintable(result.error));
        QCOMPARE(readAll(m_out), QByteArray("keep me"));
    }

    void missingFolderFails() {
        openWith({row("a", "b")});
        // The folders in this path do not exist, so the target cannot be created; the failure must
        // come back as a result with a reason.
        const ExportResult result = exportWordList(*m_query, m_dir->filePath("no/such/folder/x.txt"));
        QVERIFY(!result.ok);
        QVERIFY(!result.error.isEmpty());
    }

    // A full disk must not empty an existing file nor be reported as success.
    void fullDiskLeavesOldFile_data() {
        QTest::addColumn<ExportFormat>("format");
        QTest::newRow("text") << ExportFormat::Text;
        QTest::newRow("anki") << ExportFormat::Anki;
        QTest::newRow("tsv") << ExportFormat::Tsv;
    }
    void fullDiskLeavesOldFile() {
        QFETCH(ExportFormat, format);
        // A file system of its own, small enough to fill. Where it cannot be mounted the test is
        // skipped, not failed.
        const TinyFileSystem disk(QStringLiteral("64k"));
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.reason()));
        // The store lies in m_dir, outside the small file system, so the full disk hits the
        // writing of the export and not the reading of the words.
        openWith({row("abandon", "vt. 放弃"), row("abide", "vi. 遵守")});
        const QString target = disk.filePath("英语词汇.txt");
        {
            // The block closes the file and so flushes its bytes before the disk is filled;
            // afterwards there might be no room for them.
            QFile old(target);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old export");
        }
        disk.fill();

        const ExportResult result = exportWordList(*m_query, target, format);
        QVERIFY(!result.ok);
        // Opening the target directly for writing would already have emptied it before the first
        // write failed.
        QCOMPARE(readAll(target), QByteArray("old export"));
    }

private:
    // Writes the rows as a new store in the test's folder and leaves m_query open on it with the
    // standard statement. The query gets just a plain pointer, so m_db must stay in place while it
    // is used.
    void openWith(const QList<WordRow>& rows) {
        const QString path = m_dir->filePath("wd.cfg");
        writeWordFile(path, rows);
        m_db = openStore(path);
        m_query = std::make_unique<WordQuery>();
        m_query->setDatabase(m_db.get());
        // fromUtf16 without a length reads up to a terminating zero, so the statement constant
        // must end in one.
        m_query->setStatement(QString::fromUtf16(DesignWordStatement));
        m_query->open();
    }
    // The QFile closes when this returns, so the content is on disk before the export starts.
    void writeOld(const QByteArray& content) {
        QFile file(m_out);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // Members are destroyed in reverse order, so the query goes before the database and the
    // database before its folder. Keep this order when adding members.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_out;
    std::unique_ptr<sql::Database> m_db;
    std::unique_ptr<WordQuery> m_query;
};

QTEST_GUILESS_MAIN(TestWordExport)
#include "tst_wordexport.moc"
