// The learner's backups: what a restore puts back, its undo, the retention at its edges, damaged
// and half-made backups, shared unchanged files, the folder's privacy, and kills at any moment.
#include "backup/backupfolder.h"
#include "backup/backupwriter.h"
#include "backup/manifest.h"
#include "backup/restore.h"
#include "backupfixture.h"
#include "testsupport/residentmemory.h"
#include "vocabulary/books.h"
#include "vocabulary/bookshelf.h"
#include "vocabulary/ownbook.h"
#include "vocabulary/storeerror.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QtTest>

#include <sqlite3.h>

#include <sys/stat.h>

using namespace kzw;
using namespace kzw::backup;
using namespace kzw::test;

namespace {

// The backups' base time. The answers are stamped between 9:00 and 9:59 on the same day, so a
// backup made at Noon is later than each of them.
const QDateTime Noon(QDate(2026, 12, 1), QTime(12, 0));

// Replaces the whole content. A failed QVERIFY marks the test as failed but returns from this
// helper only, so the calling test goes on.
void writeText(const QString& path, const QByteArray& text) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

// Two names with the same inode in one file system are one file on disk, which is how sharing
// between backups is seen. A path that cannot be read gives 0.
ino_t inodeOf(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// The mask drops the file type bits, so folders and files compare with plain values such as 0700.
// A path that cannot be read gives 0, which matches no mode the tests expect.
mode_t modeOf(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 0777 : 0;
}

// Builds backups in memory only, with just a time and a kind, for the retention and due rules.
// Times may come in any order, and a `kinds` list that is too short or empty is filled up with
// Kind::Daily.
std::vector<BackupInfo> backupsOn(const QList<QDateTime>& times, const QList<Kind>& kinds = {}) {
    std::vector<BackupInfo> backups;
    for (int i = 0; i < times.size(); ++i) {
        BackupInfo b;
        b.made = times[i];
        b.kind = kinds.value(i, Kind::Daily);
        backups.push_back(b);
    }
    // The rules are given their backups newest first, the order listBackups returns them in.
    std::sort(backups.begin(), backups.end(), [](const auto& a, const auto& b) { return a.made > b.made; });
    return backups;
}

// One time a day at 20:00, going back from `newest`: 3 January 2027 with 30 days ends at 5
// December 2026.
QList<QDateTime> everyDay(const QDate& newest, int days) {
    QList<QDateTime> times;
    for (int i = 0; i < days; ++i)
        times.append(QDateTime(newest.addDays(-i), QTime(20, 0)));
    return times;
}

// Pairs each backup with the flag at the same index in keptByRetention's answer. A day comes up
// once for each backup kept on it, so several kept on one day show as repeated dates.
QList<QDate> keptDays(const std::vector<BackupInfo>& backups) {
    const std::vector<bool> kept = keptByRetention(backups);
    QList<QDate> days;
    for (size_t i = 0; i < backups.size(); ++i) {
        if (kept[i])
            days.append(backups[i].made.date());
    }
    return days;
}

} // namespace

// Qt Test calls init before and cleanup after each test, and for each row of a data-driven one, so
// every row starts with fresh folders. QVERIFY and QCOMPARE return from the test at once when they
// fail; cleanup still runs.
class TestBackup : public QObject {
    Q_OBJECT
private slots:
    // Leaves the session open. A test that reads states or finishes a restore closes it first.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_learner = std::make_unique<Learner>(m_dir->path());
        // A state with something in every file: answers, an own word, another book's copy, settings.
        VocabularySession& s = m_learner->open();
        // Two answers here and one own word below are the counts the tests expect of a backup made
        // from this state.
        m_learner->answer(1, 0);
        m_learner->answer(2, 1);
        s.ownBook().add(1);
        // Switching to the other book gives the learner a copy of it; switching back leaves that
        // copy closed, so later answers go to the default book and do not touch it.
        switchBook(s.shelf(), s.list(), *bookById(QStringLiteral("gk")));
        switchBook(s.shelf(), s.list(), defaultBook());
        writeText(m_learner->dataFile(QStringLiteral("learning.ini")), "[review]\nlimit=20\n");
        writeText(m_learner->dataFile(QStringLiteral("sync.ini")), "[server]\nuser=me\n");
    }
    // The session goes before the folder, so that no store is still open when its files are
    // deleted.
    void cleanup() {
        m_learner.reset();
        m_dir.reset();
    }

    // A restore puts back each of the learner's files as the backup had it, whatever happened to it
    // since, and leaves the rest as backed up too.
    void restorePutsBackEachFile_data() {
        // Each row's value is the key that the test's chain of ifs looks for; a row added here
        // needs a branch there, or the check that the change reached a file fails.
        QTest::addColumn<QString>("change");
        QTest::newRow("later answers in the history") << "answers";
        QTest::newRow("a word added to the own book") << "own word";
        QTest::newRow("the open book's levels") << "levels";
        QTest::newRow("another book's copy changed") << "other book";
        QTest::newRow("a book's copy made since") << "new copy";
        QTest::newRow("books.ini: another book chosen") << "chosen book";
        QTest::newRow("learning.ini changed") << "learning.ini";
        QTest::newRow("learning.ini deleted") << "no learning.ini";
        QTest::newRow("sync.ini made since") << "new sync.ini";
    }
    // Reads the state, backs it up, makes the row's one change, then restores and compares every
    // file with the first state. The steps between open and close matter: backing up needs the
    // session, while comparing and finishing are done with the stores closed.
    void restorePutsBackEachFile() {
        QFETCH(QString, change);
        // These two files have to be gone before the state is read and the backup made, so that
        // the change further down makes them anew and the restore has to deal with a file the
        // backup does not hold.
        if (change == QLatin1String("new copy"))
            QFile::remove(m_learner->dataFile(QStringLiteral("books/gk.cfg")));
        if (change == QLatin1String("new sync.ini"))
            QFile::remove(m_learner->dataFile(QStringLiteral("sync.ini")));
        // The list comes from the open session's shelf, so it is taken before closing. It holds
        // names and paths, and the same list serves for every later state.
        const std::vector<LearnerFile> files = m_learner->files();
        m_learner->close();
        const QMap<QString, QString> before = stateOf(files);
        VocabularySession& s = m_learner->open();
        const BackupInfo made = m_learner->backUp(Kind::Daily, Noon);

        // Each branch changes one thing after the backup, through the session for stores and
        // straight on disk for the settings files.
        if (change == QLatin1String("answers")) {
            m_learner->answer(3, 5);
        } else if (change == QLatin1String("own word")) {
            s.ownBook().add(2);
        } else if (change == QLatin1String("levels")) {
            s.levels().setLevel(3, 2, Noon);
        } else if (change == QLatin1String("other book") || change == QLatin1String("new copy")) {
            // In the "new copy" row the file was removed above, so switching makes it again; in
            // the other row the copy is in the backup and only its level changes.
            switchBook(s.shelf(), s.list(), *bookById(QStringLiteral("gk")));
            s.levels().setLevel(1, 3, Noon);
        } else if (change == QLatin1String("chosen book")) {
            switchBook(s.shelf(), s.list(), *bookById(QStringLiteral("gk")));
        } else if (change == QLatin1String("learning.ini")) {
            writeText(m_learner->dataFile(QStringLiteral("learning.ini")), "[review]\nlimit=50\n");
        } else if (change == QLatin1String("no learning.ini")) {
            QFile::remove(m_learner->dataFile(QStringLiteral("learning.ini")));
        } else if (change == QLatin1String("new sync.ini")) {
            writeText(m_learner->dataFile(QStringLiteral("sync.ini")), "[server]\nuser=other\n");
        }
        m_learner->close();
        QVERIFY(stateOf(files) != before); // the change reached a file
        // Read before the restore, as the history that holds it is about to be replaced. stateOf
        // leaves the id out, so its renewal needs the check of its own below.
        const QString oldId = installIdOf(m_learner->history);

        stageRestore(made, files, m_learner->folder());
        QVERIFY(restorePending(m_learner->folder()));
        const std::optional<RestoreReport> report = finishRestore(m_learner->folder());
        QVERIFY(report);
        // The counts are the backup's: the two answers and the one word from init. In the
        // "answers" row the history held three just before.
        QCOMPARE(report->answers, qint64(2));
        QCOMPARE(report->ownWords, qint64(1));
        const QMap<QString, QString> after = stateOf(files);
        // Both maps come from the same list and so have the same keys. A file that was not there
        // when the backup was made has the value <absent>, so it must be gone again to pass.
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QCOMPARE(after.value(it.key()), it.value());
        QVERIFY(!restorePending(m_learner->folder()));
        QVERIFY(installIdOf(m_learner->history) != oldId);
        // The program opens over the restored files as over any others.
        QCOMPARE(m_learner->open().shelf().book(), defaultBook());
    }

    // A restore first backs up the state it replaces: restoring that backup undoes the restore.
    void aRestoreCanBeUndone() {
        // The states are `first`, with two answers and one own word, and `second`, with three and
        // two. The test goes from second to first, and then back to second by way of the backup
        // made in between.
        const std::vector<LearnerFile> files = m_learner->files();
        m_learner->close();
        const QMap<QString, QString> first = stateOf(files);
        m_learner->open();
        const BackupInfo early = m_learner->backUp(Kind::Daily, Noon);
        m_learner->answer(3, 5);
        m_learner->session->ownBook().add(3);
        // The backup below is made after another open, which may bring the books' marks up to the
        // history. Without settling, `second` could differ from what that backup holds.
        m_learner->settle();
        const QMap<QString, QString> second = stateOf(files);
        QVERIFY(second != first);

        m_learner->open();
        // One minute later than the early backup, so it comes first in the list. The two share a
        // day but differ in kind, so the retention keeps both.
        const BackupInfo replaced = m_learner->backUp(Kind::BeforeRestore, Noon.addSecs(60));
        // Staged with the session still open and finished only after it is closed, in the order
        // the program has across a restart.
        stageRestore(early, files, m_learner->folder());
        m_learner->close();
        QVERIFY(finishRestore(m_learner->folder()));
        QCOMPARE(stateOf(files), first);

        const std::vector<BackupInfo> listed = listBackups(m_learner->folder());
        QCOMPARE(int(listed.size()), 2);
        QCOMPARE(listed.front().kind, Kind::BeforeRestore);
        // Two answers from init and the one given after the early backup: the list shows the state
        // that was replaced, not the one restored.
        QCOMPARE(listed.front().answers, qint64(3));
        stageRestore(listed.front(), files, m_learner->folder());
        const std::optional<RestoreReport> undone = finishRestore(m_learner->folder());
        QVERIFY(undone);
        // `today` is passed in as a day of the same year, so the text has no year whatever the
        // clock says.
        QCOMPARE(undone->text(Noon.date()), QStringLiteral("恢复到 12月1日：复习记录 3 条，生词本 2 词"));
        QCOMPARE(stateOf(files), second);
        QCOMPARE(replaced.folder, listed.front().folder);
    }

    // The years are relative to the day the test passes as today, 24 December 2026. The numbers
    // cover zero, one group separator and two.
    void reportText_data() {
        QTest::addColumn<QDateTime>("made");
        QTest::addColumn<qint64>("answers");
        QTest::addColumn<qint64>("ownWords");
        QTest::addColumn<QString>("text");
        QTest::newRow("this year") << QDateTime(QDate(2026, 12, 1), QTime(8, 0)) << qint64(3120) << qint64(85)
                                   << "恢复到 12月1日：复习记录 3,120 条，生词本 85 词";
        QTest::newRow("last year") << QDateTime(QDate(2025, 3, 9), QTime(8, 0)) << qint64(0)
                                   << qint64(1234567)
                                   << "恢复到 2025年3月9日：复习记录 0 条，生词本 1,234,567 词";
    }
    void reportText() {
        QFETCH(QDateTime, made);
        QFETCH(qint64, answers);
        QFETCH(qint64, ownWords);
        QFETCH(QString, text);
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments. The fixed day keeps the result independent of the clock.
        QCOMPARE((RestoreReport{made, answers, ownWords}.text(QDate(2026, 12, 24))), text);
    }

    // 30 days keep a backup each, then 12 months their newest; a restore's own backup stays with its day.
    void retentionAtItsEdges_data() {
        // An empty `kinds` means that all are daily. `kept` lists the days newest first, as
        // keptDays returns them.
        QTest::addColumn<QList<QDateTime>>("times");
        QTest::addColumn<QList<Kind>>("kinds");
        QTest::addColumn<QList<QDate>>("kept");
        // Early in January, so that the 30 days cross the end of a year: three of them fall in
        // January and 27 in December.
        const QDate today(2027, 1, 3);
        QList<QDate> thirty;
        for (int i = 0; i < 30; ++i)
            thirty.append(today.addDays(-i)); // back to 2026-12-05
        QTest::newRow("30 days: all kept") << everyDay(today, 30) << QList<Kind>{} << thirty;
        // Day 31 (4 December) is December's newest before the daily ones: kept as the month's.
        QTest::newRow("31 days: the 31st is its month's")
            << everyDay(today, 31) << QList<Kind>{} << thirty + QList<QDate>{QDate(2026, 12, 4)};
        // The added day is 3 December. December already has a newer backup outside the 30 days,
        // the one of the 4th, so the expected list is the same as for 31 days.
        QTest::newRow("32 days: the 32nd goes")
            << everyDay(today, 32) << QList<Kind>{} << thirty + QList<QDate>{QDate(2026, 12, 4)};
        // Before the 30 daily ones come two backups in each of 13 earlier months, on the 10th and
        // the 20th. Only the 20th can stay, as its month's newest.
        QList<QDateTime> monthly = everyDay(today, 30);
        QList<QDate> twelve = thirty;
        for (int m = 1; m <= 13; ++m) {
            // For m = 1 this is 1 November 2026, for m = 12 it is 1 December 2025, and for m = 13
            // it is 1 November 2025, the month that is expected to go.
            const QDate first = QDate(2026, 12, 1).addMonths(-m);
            monthly.append(QDateTime(first.addDays(9), QTime(8, 0)));
            monthly.append(QDateTime(first.addDays(19), QTime(8, 0)));
            if (m <= 12)
                twelve.append(first.addDays(19));
        }
        QTest::newRow("months 12 and 13: the 13th goes") << monthly << QList<Kind>{} << twelve;
        const QDateTime evening(today, QTime(20, 0));
        // Today has four backups, at 20:00, 19:59, 19:58 and 19:57. The last is a second manual
        // one, older than the one at 20:00, so it goes and today is expected three times.
        // Yesterday's two differ in kind and both stay.
        QTest::newRow("several a day: the newest of each kind")
            << QList<QDateTime>{evening,
                                evening.addSecs(-60),
                                evening.addSecs(-120),
                                evening.addSecs(-180),
                                evening.addDays(-1),
                                evening.addDays(-1).addSecs(-60)}
            << QList<Kind>{Kind::Manual, Kind::BeforeRestore, Kind::Daily,
                           Kind::Manual, Kind::Manual,        Kind::Daily}
            << QList<QDate>{today, today, today, today.addDays(-1), today.addDays(-1)};
    }
    void retentionAtItsEdges() {
        QFETCH(QList<QDateTime>, times);
        QFETCH(QList<Kind>, kinds);
        QFETCH(QList<QDate>, kept);
        QCOMPARE(keptDays(backupsOn(times, kinds)), kept);
    }

    // What counts is the calendar day, not the hours passed: a backup at 23:59 does not cover the
    // next day, though that starts a minute later. One of any kind made at 0:00 covers its whole
    // day, here a manual one, and with no backups at all one is due.
    void aBackupIsDueOncePerDay() {
        const std::vector<BackupInfo> yesterday = backupsOn({QDateTime(QDate(2027, 1, 2), QTime(23, 59))});
        QVERIFY(backupDue({}, QDate(2027, 1, 3)));
        QVERIFY(backupDue(yesterday, QDate(2027, 1, 3)));
        QVERIFY(!backupDue(yesterday, QDate(2027, 1, 2)));
        QVERIFY(!backupDue(backupsOn({QDateTime(QDate(2027, 1, 3), QTime(0, 0))}, {Kind::Manual}),
                           QDate(2027, 1, 3)));
    }

    // Pruning runs after every backup, on the files themselves.
    void pruningRemovesWholeBackups() {
        // Runs from 1 December to 2 January. The last 30 days then begin on 4 December, so 30
        // daily backups and one for the month remain.
        for (int day = 0; day < 33; ++day)
            m_learner->backUp(Kind::Daily, Noon.addDays(day));
        const std::vector<BackupInfo> listed = listBackups(m_learner->folder());
        QCOMPARE(int(listed.size()), 31);
        QCOMPARE(listed.back().made, Noon.addDays(2)); // 4 December on are daily, 3 December is the month's
        // Counts the folders on disk, hidden ones too, so a dropped backup must be gone altogether
        // and not merely missing from the list.
        QCOMPARE(QDir(m_learner->folder()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot).size(),
                 31);
        for (const BackupInfo& b : listed)
            verifyBackup(b);
        // The backup a restore is about to put back stays, though the retention would drop it.
        const QString chosen = listed.back().folder;
        // The first of these, on 3 January, makes 4 December the month's newest outside the 30
        // days. The chosen one of 3 December would go then if its folder were not passed as the
        // one to keep.
        for (int day = 33; day < 66; ++day)
            m_learner->backUp(Kind::Daily, Noon.addDays(day), chosen);
        QCOMPARE(listBackups(m_learner->folder()).back().folder, chosen);
    }

    // A book not opened since the last backup is one file on disk for both backups.
    void unchangedFilesAreShared() {
        // The answer between the two backups changes the history but neither the closed book's
        // copy nor books.ini, so the last two should be the same file in both backups and the
        // history a new one.
        const BackupInfo first = m_learner->backUp(Kind::Daily, Noon);
        m_learner->answer(3, 5);
        const BackupInfo second = m_learner->backUp(Kind::Daily, Noon.addDays(1));
        QCOMPARE(inodeOf(second.filePath(QStringLiteral("books/gk.cfg"))),
                 inodeOf(first.filePath(QStringLiteral("books/gk.cfg"))));
        QCOMPARE(inodeOf(second.filePath(QStringLiteral("books.ini"))),
                 inodeOf(first.filePath(QStringLiteral("books.ini"))));
        QVERIFY(inodeOf(second.filePath(HistoryName)) != inodeOf(first.filePath(HistoryName)));
        QVERIFY(second.file(HistoryName)->digest != first.file(HistoryName)->digest);
        // Deleting the older backup takes away only its own names for the shared files. The newer
        // one must stay complete, or pruning would damage the backups it keeps.
        QVERIFY(QDir(first.folder).removeRecursively());
        verifyBackup(second);
    }

    // The open book's copy in memory is megabytes of small blocks; once the backup is written they go
    // back to the system, though the program allocated more while the backup ran. Nor does the
    // program's own connection keep the pages the copy read through it.
    void theCopyInMemoryIsHandedBack() {
        if (!kzw::test::plainHeap)
            QSKIP("the sanitizer keeps freed memory itself");
        const QString path = m_dir->filePath(QStringLiteral("big.cfg"));
        // This connection stays open throughout, as the program's own does while a backup is made.
        sql::Database held(path, sql::Database::Mode::Create);
        // 4000 rows of 4000 random bytes come to about 15 MiB, which is why the copy is expected
        // to take more than 12 MiB.
        held.exec(QStringLiteral(
            "CREATE TABLE page(b BLOB); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
            "SELECT i + 1 FROM n WHERE i < 4000) INSERT INTO page SELECT randomblob(4000) FROM n"));
        // Measured once the store is filled, so whatever the connection already holds from that is
        // not counted as the copy's.
        const long before = residentKiB();
        // Declared outside the block so that it outlives the copy and is still allocated when the
        // memory is measured again.
        std::unique_ptr<char[]> later;
        {
            // The copy lives as long as `sources`. The end of this block frees it, and the
            // measurement after it shows whether the memory went back.
            BackupSources sources({{QStringLiteral("big.cfg"), path, true}}, {&held});
            QVERIFY(sources.copyOf(path));
            int cached = 0, highest = 0;
            // The count is for this connection alone. Pages that the copy read through it would
            // show up here, up to the size of its cache.
            sqlite3_db_status(held.handle(), SQLITE_DBSTATUS_CACHE_USED, &cached, &highest, 0);
            QVERIFY2(cached < 256 * 1024, qPrintable(QStringLiteral("%1 bytes in the cache").arg(cached)));
            const long copied = residentKiB() - before;
            QVERIFY2(copied > 12 * 1024, qPrintable(QStringLiteral("%1 KiB").arg(copied)));
            later = std::make_unique<char[]>(100 * 1024); // from the heap's end: it cannot shrink by itself
            later[0] = 1;
        }
        // Allows 4 MiB for noise, well below the 12 MiB and more that the copy took, so a copy
        // that stayed in the process would fail.
        const long kept = residentKiB() - before;
        QVERIFY2(kept < 4 * 1024, qPrintable(QStringLiteral("%1 KiB kept").arg(kept)));
    }

    // The folder is the learner's alone: 0700 for the folders, 0600 for every file.
    void backupsArePrivate() {
        const BackupInfo made = m_learner->backUp(Kind::Manual, Noon);
        QCOMPARE(modeOf(m_learner->folder()), mode_t(0700));
        QCOMPARE(modeOf(made.folder), mode_t(0700));
        QCOMPARE(modeOf(made.filePath(QStringLiteral("books"))), mode_t(0700));
        QCOMPARE(modeOf(QDir(made.folder).filePath(QStringLiteral("manifest.json"))), mode_t(0600));
        // With no files the loop below would pass without having checked anything.
        QVERIFY(!made.files.empty());
        for (const BackedUpFile& f : made.files)
            QVERIFY2(modeOf(made.filePath(f.name)) == 0600, qPrintable(f.name));
    }

    // Only a whole backup is offered, and only an intact one is restored.
    void damagedBackups_data() {
        // `listed` tells whether listBackups should still offer the damaged backup; one that is
        // not offered cannot be chosen for a restore.
        QTest::addColumn<QString>("damage");
        QTest::addColumn<bool>("listed");
        QTest::newRow("a file missing") << "missing" << false;
        QTest::newRow("a file cut short") << "short" << false;
        // The size stays the same, so the list still shows this backup. The damage comes to light
        // only when stageRestore checks the files against the record.
        QTest::newRow("a file's bytes changed") << "changed" << true;
        QTest::newRow("a record that is not JSON") << "garbage" << false;
        QTest::newRow("a record naming a file outside") << "outside" << false;
        QTest::newRow("one being made when killed") << "making" << false;
    }
    void damagedBackups() {
        QFETCH(QString, damage);
        QFETCH(bool, listed);
        BackupInfo made = m_learner->backUp(Kind::Daily, Noon);
        const QString history = made.filePath(HistoryName);
        const QString record = QDir(made.folder).filePath(QStringLiteral("manifest.json"));
        if (damage == QLatin1String("missing")) {
            QFile::remove(history);
        } else if (damage == QLatin1String("short")) {
            QFile(history).resize(QFileInfo(history).size() - 1);
        } else if (damage == QLatin1String("changed")) {
            QFile file(history);
            QVERIFY(file.open(QIODevice::ReadWrite));
            // Overwrites two bytes in place, which keeps the file's length.
            file.seek(200);
            file.write("XX");
        } else if (damage == QLatin1String("garbage")) {
            writeText(record, "{ not json");
        } else if (damage == QLatin1String("outside")) {
            QFile file(record);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QByteArray text = file.readAll();
            file.close();
            // Two levels up from the backup's folder is the learner's data folder, so the changed
            // name points at the history in use. That file exists, so the entry cannot be refused
            // merely for being missing.
            writeText(record, text.replace("\"progress.db\"", "\"../../progress.db\""));
        } else if (damage == QLatin1String("making")) {
            // A backup under a hidden name stands for one whose making was cut off, even though
            // its files are all there.
            const QString hidden = QDir(m_learner->folder()).filePath(QStringLiteral(".making-x"));
            QVERIFY(QDir().rename(made.folder, hidden));
            made.folder = hidden;
        }
        const std::vector<BackupInfo> found = listBackups(m_learner->folder());
        QCOMPARE(found.size(), size_t(listed ? 1 : 0));
        const std::vector<LearnerFile> files = m_learner->files();
        m_learner->close();
        const QMap<QString, QString> before = stateOf(files);
        // Staging has to throw and leave nothing behind, so finishing afterwards finds no restore
        // ready and the learner's files stay as they were.
        if (listed) {
            QVERIFY_THROWS_EXCEPTION(StoreError, stageRestore(found.front(), files, m_learner->folder()));
            QVERIFY(!finishRestore(m_learner->folder()));
            QCOMPARE(stateOf(files), before);
        }
        // The next backup clears away what a kill left.
        m_learner->open();
        m_learner->backUp(Kind::Daily, Noon.addDays(1));
        QVERIFY(!QFileInfo::exists(QDir(m_learner->folder()).filePath(QStringLiteral(".making-x"))));
    }

    // A full disk fails the backup with its reason and leaves the earlier ones whole and nothing
    // half-made; a restore that cannot be prepared changes nothing.
    void aFullDiskLosesNothing() {
        // A small file system of its own, which can be filled without touching the disk the other
        // tests use. Where it cannot be mounted, the test is skipped.
        TinyFileSystem disk(QStringLiteral("4m"));
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.reason()));
        Learner learner(disk.filePath(QStringLiteral("learner")));
        learner.open();
        learner.answer(1, 0);
        const BackupInfo first = learner.backUp(Kind::Daily, Noon);
        // Given before the disk is filled, as an answer has to be written too. It also makes the
        // history differ from the first backup's, so the next backup cannot just share that file.
        learner.answer(2, 1);
        disk.fill();
        QVERIFY_THROWS_EXCEPTION(StoreError, learner.backUp(Kind::Daily, Noon.addDays(1)));
        const std::vector<BackupInfo> listed = listBackups(learner.folder());
        QCOMPARE(listed.size(), size_t(1));
        verifyBackup(listed.front());
        // Files and hidden entries are included, so neither a half-made folder nor a stray file
        // may remain beside the first backup.
        QCOMPARE(
            QDir(learner.folder()).entryList(QDir::Dirs | QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{QFileInfo(first.folder).fileName()});

        const std::vector<LearnerFile> files = learner.files();
        learner.close();
        const QMap<QString, QString> before = stateOf(files);
        // The disk is still full, so the copies beside the learner's files cannot be written.
        QVERIFY_THROWS_EXCEPTION(StoreError, stageRestore(first, files, learner.folder()));
        QVERIFY(!restorePending(learner.folder()));
        QVERIFY(!finishRestore(learner.folder()));
        QCOMPARE(stateOf(files), before);
    }

    // Kills at random moments of backups being made: every backup listed afterwards is whole, those
    // listed before are still there unchanged, and the next one is made as usual.
    void killsDuringBackupsLeaveEarlierOnesWhole() {
        // The maker opens the same folders in a process of its own, so this session must not hold
        // them meanwhile.
        m_learner->close();
        // The fixed seed gives the same delays on every run; where in a backup a kill lands still
        // depends on the machine's speed.
        QRandomGenerator random(42);
        QSet<QString> seen;
        int killedMidway = 0;
        for (int round = 0; round < 30; ++round) {
            const std::vector<BackupInfo> before = listBackups(m_learner->folder());
            QProcess maker;
            maker.start(QStringLiteral(KZW_BACKUP_MAKER), {m_learner->program, m_learner->data});
            QVERIFY(maker.waitForStarted());
            QVERIFY(maker.waitForReadyRead(10000)); // "open": the stores are open, backups follow
            // Waits 5 to 59 ms, as the upper bound is left out, so that kills fall at different
            // points of a backup.
            QTest::qWait(int(random.bounded(5, 60)));
            maker.kill();
            QVERIFY(maker.waitForFinished());
            const std::vector<BackupInfo> after = listBackups(m_learner->folder());
            for (const BackupInfo& b : after) {
                verifyBackup(b);
                sql::Database db(b.filePath(HistoryName), sql::Database::Mode::ReadOnly);
                // SQLite answers with the single row "ok" when it finds nothing wrong, so this
                // checks the copied history as a database besides the match with its record.
                sql::Statement check(db, QStringLiteral("pragma integrity_check"));
                QVERIFY(check.step());
                QCOMPARE(check.value(0).toString(), QStringLiteral("ok"));
            }
            // A backup listed before is gone only where the retention dropped it for a newer one.
            for (const BackupInfo& b : before) {
                const auto still = std::find_if(after.cbegin(), after.cend(),
                                                [&](const auto& a) { return a.folder == b.folder; });
                if (still != after.cend()) {
                    QCOMPARE(still->files.size(), b.files.size());
                    continue;
                }
                // Puts the missing backup back among those that remain and asks the retention
                // again. If it would keep that backup, something other than the retention removed
                // it.
                std::vector<BackupInfo> with = after;
                with.push_back(b);
                std::sort(with.begin(), with.end(),
                          [](const auto& x, const auto& y) { return x.made > y.made; });
                const auto at = std::find_if(with.cbegin(), with.cend(),
                                             [&](const auto& a) { return a.folder == b.folder; });
                // The flags go by position, so the backup's place in the sorted list is the index
                // of its flag.
                QVERIFY2(!keptByRetention(with)[size_t(at - with.cbegin())], qPrintable(b.folder));
            }
            // A hidden folder is a backup that the kill cut off. They are counted to show that the
            // kills really hit backups in the making.
            for (const QString& name :
                 QDir(m_learner->folder()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
                killedMidway += name.startsWith(QLatin1Char('.')) ? 1 : 0;
            for (const BackupInfo& b : after)
                seen.insert(b.folder);
        }
        // Without these two checks the test could pass with every kill falling between backups, or
        // before any was finished.
        QVERIFY2(killedMidway >= 3, "kills should land inside backups");
        QVERIFY(seen.size() >= 3);
        m_learner->open();
        const BackupInfo next = m_learner->backUp(Kind::Manual, Noon.addYears(1));
        verifyBackup(next);
        for (const QString& name :
             QDir(m_learner->folder()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
            QVERIFY2(!name.startsWith(QLatin1Char('.')), qPrintable(name));
    }

    // Kills at random moments of a restore, staged or being finished: the next start finds the
    // learner's files all as they were or all as the backup had them, never a mix.
    void killsDuringARestoreLeaveAllOrNothing() {
        // The one backup that all rounds restore. Each round begins with whatever the round before
        // left, either this state or the one it had.
        const BackupInfo made = m_learner->backUp(Kind::Daily, Noon);
        const std::vector<LearnerFile> files = m_learner->files();
        m_learner->close();
        const QMap<QString, QString> backedUp = stateOf(files);
        QRandomGenerator random(7);
        int restored = 0;
        int untouched = 0;
        for (int round = 0; round < 30; ++round) {
            // A different state before each restore: one more answer.
            m_learner->open();
            // The round number is the minute of the answer, so it has to stay below 60.
            m_learner->answer(3, round);
            // The restorer opens and closes the session itself before it says "start". Settling
            // first keeps that from altering the books' marks, which would make an untouched round
            // look like a mix.
            m_learner->settle();
            const QMap<QString, QString> present = stateOf(files);
            QProcess restorer;
            restorer.start(QStringLiteral(KZW_BACKUP_RESTORER),
                           {m_learner->program, m_learner->data, made.folder});
            QVERIFY(restorer.waitForStarted());
            // "start" comes just before staging, so the wait that follows runs through staging and
            // finishing and not through the opening of the stores.
            QVERIFY(restorer.waitForReadyRead(10000));
            QTest::qWait(int(random.bounded(0, 40)));
            restorer.kill();
            QVERIFY(restorer.waitForFinished());
            // Whether it returns a report depends on how far the restorer got, so the result is
            // not checked; the files are compared instead.
            finishRestore(m_learner->folder()); // the next start
            const QMap<QString, QString> now = stateOf(files);
            // `present` has an answer more than the backup, so the two states differ and a round
            // counts for one of them only.
            if (now == backedUp)
                ++restored;
            else if (now == present)
                ++untouched;
            else
                QFAIL(qPrintable(QStringLiteral("round %1 left a mix").arg(round)));
            QVERIFY(!restorePending(m_learner->folder()));
            // Staged copies lie beside the learner's files under this ending. None may remain,
            // whether the restore was finished or dropped.
            for (const LearnerFile& file : files)
                QVERIFY2(!QFileInfo::exists(file.path + QStringLiteral(".restoring")), qPrintable(file.path));
        }
        // Both outcomes must occur, or the kills all fell on one side of the moment the restore
        // becomes ready and the other side went untested.
        QVERIFY(restored > 0);
        QVERIFY(untouched > 0);
    }

private:
    // Members are destroyed in reverse order, so declaring the folder first makes it outlive the
    // learner's session here too.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Learner> m_learner;
};

// Runs the tests with a QCoreApplication, so they need no display; the event loop it provides
// serves the waits and the child processes.
QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"
