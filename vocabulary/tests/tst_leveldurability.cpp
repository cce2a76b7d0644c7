// A level write is durable once it has returned, a kill never damages the file, and a failed
// write leaves the row as it was.
#include "testsupport/fixtures.h"
#include "vocabulary/progresslog.h"
#include "vocabulary/sqlite.h"
#include "vocabulary/store.h"
#include "vocabulary/storeerror.h"
#include "vocabulary/vocabularysession.h"
#include "vocabulary/wordlist.h"
#include "vocabulary/wordquery.h"

#include <QElapsedTimer>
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
        writeStores(dir.path(), rows);

        for (int round = 0; round < 25; ++round) {
            QProcess writer;
            writer.start(QStringLiteral(KZW_LEVEL_WRITER), {dir.path(), QString::fromLatin1(TestPassword)});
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
            const auto stored =
                runTool("sqlite3",
                        {path, QStringLiteral("select quote(color) from word where rowid=%1;").arg(row + 1)});
            QCOMPARE(stored.out.trimmed(), value < 0 ? QStringLiteral("NULL") : QString::number(value));
        }
    }

    // A kill while levels change, by review answers or by the list menu's command, loses no change
    // made before it: neither its level nor its line in the history nor its schedule, and neither
    // file is damaged. The stored schedule is always the replay of the stored history. A change cut
    // off between its line and its level is finished by the next start: after every restart the
    // level of the history's last word is the one its line says.
    void killsLoseNoLevelChange_data() {
        QTest::addColumn<QString>("source");
        QTest::newRow("review answers") << "review";
        QTest::newRow("menu commands") << "menu";
        QTest::newRow("kills between the two writes") << "between";
    }
    void killsLoseNoLevelChange() {
        QFETCH(QString, source);
        QTemporaryDir dir;
        QList<WordRow> rows;
        for (int i = 0; i < 7; ++i)
            rows << word(QStringLiteral("w%1").arg(i));
        writeStores(dir.path(), rows);
        const QString history = dir.filePath("data/kzw/progress.db");

        qint64 answeredBefore = 0;
        for (int round = 0; round < 15; ++round) {
            QProcess answerer;
            answerer.start(QStringLiteral(KZW_REVIEW_ANSWERER),
                           {dir.path(), QString::fromLatin1(TestPassword), history, source});
            QVERIFY(answerer.waitForReadyRead(10000));
            QByteArray said;
            if (source == "between") {
                // Killed while it waits between a change's line and its level, after a few changes.
                const int pauses = int(QRandomGenerator::global()->bounded(2, 5));
                QElapsedTimer waiting;
                waiting.start();
                while (said.count("between") < pauses && waiting.elapsed() < 10000) {
                    answerer.waitForReadyRead(50);
                    said += answerer.readAllStandardOutput();
                }
                QCOMPARE(said.count("between"), pauses);
            } else {
                QTest::qWait(int(QRandomGenerator::global()->bounded(5, 80)));
            }
            answerer.kill();
            answerer.waitForFinished();
            said += answerer.readAllStandardOutput();
            QStringList last;
            for (const QString& line : QString::fromUtf8(said).split('\n')) {
                if (line.count(' ') == 2 && !line.endsWith(' '))
                    last = line.split(' ');
            }
            QCOMPARE(last.size(), 3);
            const int row = last[0].toInt();
            const qint64 level = last[1].toLongLong();
            answeredBefore += last[2].toLongLong();

            for (const QString& file : {dir.filePath("wd.cfg"), history})
                QCOMPARE(runTool("sqlite3", {file, "pragma integrity_check;"}).out.trimmed(),
                         QStringLiteral("ok"));
            const auto stored = runTool(
                "sqlite3", {dir.filePath("wd.cfg"),
                            QStringLiteral("select quote(color) from word where rowid=%1;").arg(row + 1)});
            QCOMPARE(stored.out.trimmed(), level < 0 ? QStringLiteral("NULL") : QString::number(level));
            // Every printed change is in the history; one more may have been written before the kill.
            const qint64 recorded =
                runTool("sqlite3", {history, "select count(*) from answers;"}).out.trimmed().toLongLong();
            QVERIFY2(
                recorded >= answeredBefore && recorded <= answeredBefore + 1,
                qPrintable(QStringLiteral("%1 recorded, %2 answered").arg(recorded).arg(answeredBefore)));
            if (source == "between")
                QCOMPARE(recorded, answeredBefore + 1); // the line of the change cut off is there
            answeredBefore = recorded;
            const ProgressLog log(history);
            const Schedule scheduled = log.schedule();
            QCOMPARE(scheduled, replaySchedule(log.history()));
            if (source == "review")
                QCOMPARE(scheduled.size(), std::min<qsizetype>(recorded, rows.size()));

            // The next start: the level of the history's last word is what its line says.
            {
                VocabularySession restarted(dir.path(), QString::fromLatin1(TestPassword));
                restarted.setHistoryPath(history);
                restarted.open();
            }
            const std::optional<LevelChange> lastLine = log.lastChange();
            QVERIFY(lastLine);
            const auto restartedLevel = runTool(
                "sqlite3",
                {dir.filePath("wd.cfg"),
                 QStringLiteral("select quote(color) from word where word = '%1';").arg(lastLine->word)});
            QCOMPARE(restartedLevel.out.trimmed(), lastLine->after.isNull()
                                                       ? QStringLiteral("NULL")
                                                       : QString::number(lastLine->after.toLongLong()));
        }
    }

    // An import into the learner's own book is one write: a kill leaves all its words or none, and
    // every import that had returned stays. With a history, its events come first: once the program
    // has opened again, the book holds exactly the words the events added.
    void killsDuringAnImportLeaveAllOrNothing_data() {
        QTest::addColumn<bool>("withHistory");
        QTest::newRow("the book alone") << false;
        QTest::newRow("with a history") << true;
    }
    void killsDuringAnImportLeaveAllOrNothing() {
        QFETCH(bool, withHistory);
        QTemporaryDir dir;
        writeStores(dir.path(), {word("abandon"), word("abide")});
        const QString data = dir.filePath("data");
        const QString book = data + "/mine.cfg";
        const QString history = data + "/progress.db";
        constexpr int Words = 1500;
        int complete = 0;
        for (int round = 0; round < 12; ++round) {
            QProcess importer;
            QStringList arguments{dir.path(), QString::fromLatin1(TestPassword), data,
                                  QStringLiteral("r%1").arg(round), QString::number(Words)};
            if (withHistory)
                arguments << history;
            importer.start(QStringLiteral(KZW_OWN_BOOK_IMPORTER), arguments);
            QVERIFY(importer.waitForReadyRead(10000));
            // Most kills land inside the import; a few rounds are left to finish.
            if (round % 4 != 3)
                QTest::qWait(int(QRandomGenerator::global()->bounded(1, 120)));
            else
                QVERIFY(importer.waitForFinished(20000));
            importer.kill();
            importer.waitForFinished();
            const bool done = importer.readAllStandardOutput().contains("done");
            complete += done ? 1 : 0;

            QCOMPARE(runTool("sqlite3", {book, "pragma integrity_check;"}).out.trimmed(), QStringLiteral("ok"));
            const auto thisRound = runTool(
                "sqlite3", {book, QStringLiteral("select count(*) from word where word like 'r%1-%';").arg(round)});
            const int words = thisRound.out.trimmed().toInt();
            QVERIFY2(words == 0 || words == Words, qPrintable(QStringLiteral("round %1: %2 words").arg(round).arg(words)));
            if (done)
                QCOMPARE(words, Words);
            const auto all = runTool("sqlite3", {book, "select count(*) from word;"});
            QVERIFY(all.out.trimmed().toInt() >= complete * Words);
            if (!withHistory)
                continue;
            // The next start finishes a write cut off between the history and the book.
            const auto events = runTool(
                "sqlite3", {history, QStringLiteral("select count(*) from book_changes where word like 'r%1-%' "
                                                    "and added = 1;")
                                         .arg(round)});
            const int recorded = events.out.trimmed().toInt();
            QVERIFY2(recorded == 0 || recorded == Words, qPrintable(QString::number(recorded)));
            {
                VocabularySession restarted(dir.path(), QString::fromLatin1(TestPassword));
                restarted.shelf().setLearnerDataFolder(data);
                restarted.setHistoryPath(history);
                restarted.open();
            }
            const auto afterStart = runTool(
                "sqlite3", {book, QStringLiteral("select count(*) from word where word like 'r%1-%';").arg(round)});
            QCOMPARE(afterStart.out.trimmed().toInt(), recorded);
            const auto pending = runTool("sqlite3", {history, "select count(*) from sync_pending;"});
            QCOMPARE(pending.out.trimmed(), QStringLiteral("0"));
        }
        QVERIFY(complete >= 3);
    }

    void fullDiskLeavesRowAsItWas() {
        const TinyFileSystem disk(QStringLiteral("128k"));
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.reason()));
        const QString path = disk.filePath("wd.cfg");
        writeStores(QFileInfo(path).absolutePath(), {word("abandon", 255), word("abide")});
        {
            VocabularySession session(QFileInfo(path).absolutePath(), QString::fromLatin1(TestPassword));
            session.open();
            disk.fill();
            QVERIFY_THROWS_EXCEPTION(
                StoreError, session.levels().setLevel(session.list().rowIdAt(0), 13158655, QDateTime::currentDateTime()));
            QCOMPARE(session.list().query().valueAt(0, "color").value.toInt(), 255);
            QFile::remove(disk.filePath("filler"));
        }
        const auto stored = runTool(
            "sqlite3", {path, "select quote(color) from word order by rowid; pragma integrity_check;"});
        QCOMPARE(stored.out.split('\n', Qt::SkipEmptyParts), (QStringList{"255", "NULL", "ok"}));
    }
};

QTEST_GUILESS_MAIN(TestLevelDurability)
#include "tst_leveldurability.moc"
