// The learner's backup on the CET-6 data with every book and a history of 5,000 answers: the part
// on the window's thread (the open book read through its own connection into memory) against the
// same copy made bare through SQLite's backup API, and a whole backup (a first one, and a next one
// where only the history and the open book changed) against copying the same files bare and
// flushing them.
#include "backup/backupwriter.h"
#include "backup/learnerfiles.h"
#include "benchutil.h"
#include "vocabulary/progresslog.h"
#include "vocabulary/vocabularysession.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

#include <cstdio>
#include <stdexcept>

#include <unistd.h>

using namespace kzw;

namespace {

// A copy of the store at `path` in memory through a plain connection of its own.
void bareCopyIntoMemory(const QString& path) {
    sqlite3* from = nullptr;
    sqlite3* to = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &from, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_open(":memory:", &to);
    sqlite3_backup* copy = sqlite3_backup_init(to, "main", from, "main");
    const int stepped = copy ? sqlite3_backup_step(copy, -1) : SQLITE_ERROR;
    sqlite3_backup_finish(copy);
    sqlite3_close(to);
    sqlite3_close(from);
    if (stepped != SQLITE_DONE)
        throw std::runtime_error("bare copy of " + path.toStdString());
}

// The files copied as they are into `target`, each flushed, and the folder with them.
void bareCopy(const std::vector<backup::LearnerFile>& files, const QString& target) {
    QDir(target).removeRecursively();
    QDir().mkpath(QDir(target).filePath(QStringLiteral("books")));
    for (const backup::LearnerFile& file : files) {
        if (!QFileInfo::exists(file.path))
            continue;
        const QString copy = QDir(target).filePath(file.name);
        QFile::copy(file.path, copy);
        QFile written(copy);
        written.open(QIODevice::ReadOnly);
        ::fsync(written.handle());
    }
}

qint64 bytesOf(const std::vector<backup::LearnerFile>& files) {
    qint64 total = 0;
    for (const backup::LearnerFile& file : files)
        total += QFileInfo(file.path).size();
    return total;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (app.arguments().size() < 2) {
        std::fprintf(stderr, "usage: kzw_bench_backup <data folder>\n");
        return 2;
    }
    const QString folder = app.arguments().at(1);
    auto fixture = bench::windowFixture(folder, false);
    fixture->parts.progressPath = QDir(folder).filePath(QStringLiteral("userdata/kzw/progress.db"));
    const QString backups = QDir(folder).filePath(QStringLiteral("userdata/kzw/backups"));
    QDir(backups).removeRecursively();
    bench::startWindow(*fixture);
    VocabularySession& session = fixture->session();
    for (int i = 0; i < 5000; ++i)
        session.levels().answer(session.list().rowIdAt(i % session.list().rowCount()), Answer::Known,
                                QDateTime::currentDateTime().addSecs(i - 5000));
    const std::vector<backup::LearnerFile> files =
        backup::learnerFiles(session.shelf(), fixture->parts.progressPath);
    const QString openBook = session.shelf().path();
    const QString bareOpenBook = QDir(folder).filePath(QStringLiteral("bare-wd.cfg"));
    QFile::remove(bareOpenBook);
    QFile::copy(openBook, bareOpenBook);
    const std::vector<const sql::Database*> held{session.shelf().store()};

    const auto windowPart = bench::alternatingMedians(
        9, [&] { backup::BackupSources sources(files, held); }, [&] { bareCopyIntoMemory(bareOpenBook); },
        [&] { bench::warmFile(openBook); }, [&] { bench::warmFile(bareOpenBook); });

    QDateTime at = QDateTime::currentDateTime();
    const QString bareTarget = QDir(folder).filePath(QStringLiteral("bare-backup"));
    const auto whole = bench::alternatingMedians(
        5, [&] { backup::writeBackup(backups, backup::BackupSources(files, held), backup::Kind::Daily, at); },
        [&] { bareCopy(files, bareTarget); },
        [&] {
            QDir(backups).removeRecursively(); // a first backup each time
            at = at.addDays(1);
        });
    const auto next = bench::alternatingMedians(
        5, [&] { backup::writeBackup(backups, backup::BackupSources(files, held), backup::Kind::Daily, at); },
        [&] { bareCopy(files, bareTarget); },
        [&] {
            session.levels().answer(session.list().rowIdAt(0), Answer::Hard, QDateTime::currentDateTime());
            at = at.addDays(1);
        });
    if (!fixture->messages->shown.isEmpty())
        throw std::runtime_error(fixture->messages->shown.first().text.toStdString());
    std::printf("a backup of the learner's files: %zu files, %.1f MB, the open book %.1f MB (median)\n",
                files.size(), double(bytesOf(files)) / 1e6, double(QFileInfo(openBook).size()) / 1e6);
    std::printf("  %-34s %13s %13s %9s\n", "operation", "ours", "bare", "ratio");
    bench::row("window thread: open book copied", windowPart.ours, windowPart.bare);
    bench::row("first backup, against cp + fsync", whole.ours, whole.bare);
    bench::row("next backup, against cp + fsync", next.ours, next.bare);
    QDir(bareTarget).removeRecursively();
    QFile::remove(bareOpenBook);
    return 0;
}
