// The export file: bytes checked against iconv, and failures that must leave an old file alone.
#include "testsupport/fixtures.h"
#include "vocabulary/sqlite.h"
#include "vocabulary/store.h"
#include "vocabulary/wordexport.h"
#include "vocabulary/wordlist.h"
#include "vocabulary/wordquery.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

using namespace kzw;
using namespace kzw::test;

namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The expected bytes, made by iconv from the UTF-8 text rather than by our own encoder.
QByteArray viaIconv(const QString& text) {
    QProcess iconv;
    iconv.start("iconv", {"-f", "UTF-8", "-t", "GB18030"});
    iconv.write(text.toUtf8());
    iconv.closeWriteChannel();
    iconv.waitForFinished();
    return iconv.readAllStandardOutput();
}

WordRow row(const QString& word, const QVariant& gloss) {
    WordRow r = kzw::test::word(word);
    r.details = gloss;
    return r;
}

} // namespace

class TestWordExport : public QObject {
    Q_OBJECT
private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_out = m_dir->filePath("英语词汇.txt");
    }
    void cleanup() {
        m_query.reset();
        m_db.reset();
    }

    void fileBytes_data() {
        QTest::addColumn<QList<WordRow>>("rows");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two words") << QList<WordRow>{row("abandon", "vt. 放弃"), row("abide", "vi. 遵守")}
                                   << "abandon\r\nvt. 放弃\r\n\r\nabide\r\nvi. 遵守\r\n\r\n";
        QTest::newRow("gloss with its own line breaks")
            << QList<WordRow>{row("deal", "n. 交易\r\nvi. 处理")} << "deal\r\nn. 交易\r\nvi. 处理\r\n\r\n";
        QTest::newRow("characters outside GBK") << QList<WordRow>{row("smile", "微笑 😀 𠀀 ǹ")}
                                                << "smile\r\n微笑 😀 𠀀 ǹ\r\n\r\n";
        QTest::newRow("empty gloss") << QList<WordRow>{row("x", "")} << "x\r\n\r\n\r\n";
        QTest::newRow("empty list") << QList<WordRow>{} << "";
    }
    void fileBytes() {
        QFETCH(QList<WordRow>, rows);
        QFETCH(QString, expected);
        openWith(rows);
        writeOld("old content that must go");
        const ExportResult result = exportWordList(*m_query, m_out);
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(result.lastRow, int(rows.size()) - 1);
        const QByteArray bytes = readAll(m_out);
        QCOMPARE(bytes, viaIconv(expected));
        QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
        // Twice in a row gives the same file.
        QVERIFY(exportWordList(*m_query, m_out).ok);
        QCOMPARE(readAll(m_out), bytes);
    }

    void gbkCharactersAreGbkBytes() {
        QCOMPARE(exportRowBytes("a", "中"), QByteArray("a\r\n\xD6\xD0\r\n\r\n"));
    }

    // Only the rows of the open list are written, in list order.
    void filteredListOnly() {
        openWith({kzw::test::word("one", 255), kzw::test::word("two"), kzw::test::word("three", 255)});
        m_query->close();
        m_query->setStatement("select * from word where color=255");
        m_query->open();
        QVERIFY(exportWordList(*m_query, m_out).ok);
        QCOMPARE(QString::fromUtf8(readAll(m_out)).count("\r\n\r\n"), 2);
        QVERIFY(readAll(m_out).startsWith("one\r\n"));
        QVERIFY(!readAll(m_out).contains("two"));
    }

    void nullStopsAtItsRowAndWritesNothing_data() {
        QTest::addColumn<QString>("column");
        QTest::newRow("null gloss") << "details";
        QTest::newRow("null word") << "word";
    }
    void nullStopsAtItsRowAndWritesNothing() {
        QFETCH(QString, column);
        WordRow broken = row("b", "gloss");
        (column == "details" ? broken.details : broken.word) = QVariant();
        openWith({row("a", "ok"), broken, row("c", "ok")});
        writeOld("keep me");
        const ExportResult result = exportWordList(*m_query, m_out);
        QVERIFY(!result.ok);
        QCOMPARE(result.lastRow, 1);
        QVERIFY(result.error.contains(column));
        QCOMPARE(readAll(m_out), QByteArray("keep me"));
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), (QStringList{"wd.cfg", "英语词汇.txt"})); // no leftovers
    }

    void missingFolderFails() {
        openWith({row("a", "b")});
        const ExportResult result = exportWordList(*m_query, m_dir->filePath("no/such/folder/x.txt"));
        QVERIFY(!result.ok);
        QVERIFY(!result.error.isEmpty());
    }

    // A full disk must not empty an existing file nor be reported as success.
    void fullDiskLeavesOldFile() {
        const TinyFileSystem disk(QStringLiteral("64k"));
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.reason()));
        openWith({row("abandon", "vt. 放弃"), row("abide", "vi. 遵守")});
        const QString target = disk.filePath("英语词汇.txt");
        {
            QFile old(target);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old export");
        }
        disk.fill();

        const ExportResult result = exportWordList(*m_query, target);
        QVERIFY(!result.ok);
        QCOMPARE(readAll(target), QByteArray("old export"));
    }

private:
    void openWith(const QList<WordRow>& rows) {
        const QString path = m_dir->filePath("wd.cfg");
        writeWordFile(path, rows);
        m_db = openStore(path);
        m_query = std::make_unique<WordQuery>();
        m_query->setDatabase(m_db.get());
        m_query->setStatement(QString::fromUtf16(DesignWordStatement));
        m_query->open();
    }
    void writeOld(const QByteArray& content) {
        QFile file(m_out);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_out;
    std::unique_ptr<sql::Database> m_db;
    std::unique_ptr<WordQuery> m_query;
};

QTEST_GUILESS_MAIN(TestWordExport)
#include "tst_wordexport.moc"
