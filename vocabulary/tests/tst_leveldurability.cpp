// A level write is durable once it has returned, a kill never damages the file, and a failed
// write leaves the row as it was.
#include "testsupport/fixtures.h"
#include "vocabulary/sqlite.h"
#include "vocabulary/store.h"
#include "vocabulary/storeerror.h"
#include "vocabulary/wordlist.h"
#include "vocabulary/wordquery.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

using namespace kzw;
using namespace kzw::test;

class TestLevelDurability : public QObject {
    Q_OBJECT
private slots:
    void killsDuringWritesLoseNothing() {
        QTemporaryDir dir;
        const QString path = dir.filePath("wd.cfg");
        QList<WordRow> rows;
        for (int i = 0; i < 40; ++i)
            rows << word(QStringLiteral("w%1").arg(i));
        writeWordFile(path, rows);

        for (int round = 0; round < 25; ++round) {
            QProcess writer;
            writer.start(QStringLiteral(KZW_LEVEL_WRITER), {path});
            QVERIFY(writer.waitForReadyRead(10000));
            QTest::qWait(int(QRandomGenerator::global()->bounded(5, 60)));
            writer.kill();
            writer.waitForFinished();
            // The last complete line is a write that had returned before the kill.
            const QStringList lines = QString::fromUtf8(writer.readAllStandardOutput()).split('\n');
            QString last;
            for (const QString& line : lines) {
                if (line.count(' ') == 1 && !line.endsWith(' '))
                    last = line;
            }
            QVERIFY(!last.isEmpty());
            const int row = last.section(' ', 0, 0).toInt();
            const int value = last.section(' ', 1, 1).toInt();

            const auto check = runTool("sqlite3", {path, "pragma integrity_check;"});
            QCOMPARE(check.out.trimmed(), QStringLiteral("ok"));
            const auto stored = runTool("sqlite3", {path, QStringLiteral("select quote(color) from word where rowid=%1;").arg(row + 1)});
            QCOMPARE(stored.out.trimmed(), value < 0 ? QStringLiteral("NULL") : QString::number(value));
        }
    }

    void fullDiskLeavesRowAsItWas() {
        const TinyFileSystem disk(QStringLiteral("128k"));
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.reason()));
        const QString path = disk.filePath("wd.cfg");
        writeWordFile(path, {word("abandon", 255), word("abide")});
        {
            auto db = openStore(path);
            WordQuery query;
            query.setDatabase(db.get());
            query.setStatement(QString::fromUtf16(DesignWordStatement));
            query.open();
            disk.fill();

            query.edit();
            query.assign("color", 13158655);
            QVERIFY_THROWS_EXCEPTION(StoreError, query.post());
            QCOMPARE(query.state(), WordQuery::State::Browse);
            QCOMPARE(query.value("color").value.toInt(), 255);
            QFile::remove(disk.filePath("filler"));
        }
        const auto stored = runTool("sqlite3", {path, "select quote(color) from word order by rowid; pragma integrity_check;"});
        QCOMPARE(stored.out.split('\n', Qt::SkipEmptyParts), (QStringList{"255", "NULL", "ok"}));
    }
};

QTEST_GUILESS_MAIN(TestLevelDurability)
#include "tst_leveldurability.moc"
