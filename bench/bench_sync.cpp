// Merging another computer's events into the history, next to replaying the same history locally
// (reading its lines, replaying every word's schedule and writing the schedule, as a computer that
// had given all those answers itself rebuilds it), in the same run.
// Usage: kzw_bench_sync <events>
#include "benchutil.h"
#include "sync/segment.h"
#include "vocabulary/progresslog.h"
#include "vocabulary/wordschedule.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <stdexcept>

using namespace kzw;

namespace {

// Builds one synthetic answer history, gives it to two progress logs by different routes and times
// both. answersElsewhere produces the events; main packs them into segments for the merge side and
// appends them as plain lines to the local log. Each merge turn reads the segments back and merges
// them into a newly made log, while each local turn replays the history and stores the result
// through writeSchedule. Both sides must end with equal schedules, or the program throws before
// printing a figure.
constexpr qint64 Minute = 60'000;

// A learner's answers on another computer: `count` review answers over a few thousand words, a
// couple of minutes apart, each word's level moved as the answer says.
std::vector<SyncEvent> answersElsewhere(const QString& origin, int count) {
    // The fixed seed gives the same words, answers and gaps on each run with the same count, so
    // timings can be compared between runs.
    QRandomGenerator random(11);
    // About 20 answers fall on each word: 100,000 events use 5,000 words. The lower bound of 1
    // keeps the range for bounded() valid when count is below 20.
    const int words = std::max(1, count / 20);
    QHash<int, QVariant> levels;
    std::vector<SyncEvent> events;
    qint64 at = 1'760'000'000'000;
    for (int i = 0; i < count; ++i) {
        const int word = int(random.bounded(words));
        const Answer answer = Answer(1 + random.bounded(4));
        SyncEvent event;
        event.origin = origin;
        event.seq = i + 1;
        // The clock moves on by 60,000 to 119,999 ms per event, so times strictly increase and
        // agree with the order of seq.
        event.at = at += Minute + random.bounded(Minute);
        event.word = QStringLiteral("word%1").arg(word);
        // A word's first answer finds no entry and gets an invalid QVariant; later ones start from
        // the level the previous answer left, so the levels form an unbroken chain per word.
        event.levelBefore = levels.value(word);
        event.levelAfter = levelAfterAnswer(event.levelBefore, answer);
        levels.insert(word, event.levelAfter);
        event.known = remembered(answer);
        event.source = QStringLiteral("review");
        event.grade = int(answer);
        events.push_back(std::move(event));
    }
    return events;
}

// The schedule written in one transaction through a prepared statement, as a bare program would.
void writeSchedule(const QString& path, const Schedule& schedule) {
    sqlite3* db = nullptr;
    // Without SQLITE_OPEN_CREATE a missing file is an error, so the log must have been written
    // before this is called.
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        throw std::runtime_error("open");
    // The old rows go in the same transaction as the new ones, so other connections never see a
    // half-filled schedule.
    sqlite3_exec(db, "begin immediate; delete from schedule", nullptr, nullptr, nullptr);
    sqlite3_stmt* write = nullptr;
    // No column names are given, so the bind numbers below must follow the column order of the
    // table.
    sqlite3_prepare_v2(db, "insert or replace into schedule values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", -1,
                       &write, nullptr);
    for (auto it = schedule.cbegin(); it != schedule.cend(); ++it) {
        // SQLITE_STATIC makes SQLite keep the pointer without copying, so this array must outlive
        // the step; the next pass binds a new word before stepping again.
        const QByteArray word = it.key().toUtf8();
        const fsrs::Card& c = it.value().card;
        sqlite3_bind_text(write, 1, word.constData(), int(word.size()), SQLITE_STATIC);
        sqlite3_bind_int(write, 2, int(c.state));
        sqlite3_bind_int(write, 3, c.learningStep);
        sqlite3_bind_double(write, 4, c.stability);
        sqlite3_bind_double(write, 5, c.difficulty);
        sqlite3_bind_int64(write, 6, c.due);
        sqlite3_bind_int64(write, 7, c.lastReview);
        sqlite3_bind_int(write, 8, c.reps);
        sqlite3_bind_int(write, 9, c.lapses);
        sqlite3_bind_int(write, 10, c.scheduledDays);
        sqlite3_bind_int(write, 11, c.elapsedDays);
        sqlite3_bind_int64(write, 12, it.value().firstAnswer);
        sqlite3_step(write);
        sqlite3_reset(write);
    }
    sqlite3_finalize(write);
    if (sqlite3_exec(db, "commit", nullptr, nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    sqlite3_close(db);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: kzw_bench_sync <events>\n");
        return 2;
    }
    const int count = QString::fromLocal8Bit(argv[1]).toInt();
    QTemporaryDir dir;
    const QString theirs = newInstallId();
    const std::vector<SyncEvent> events = answersElsewhere(theirs, count);
    // As the server holds them: segments of 20,000 events.
    std::vector<QByteArray> segments;
    // The last segment takes what remains: 50,000 events give segments of 20,000, 20,000 and
    // 10,000.
    for (size_t first = 0; first < events.size(); first += 20000) {
        const auto end = events.begin() + std::min(events.size(), first + 20000);
        segments.push_back(sync::writeSegment(theirs, std::vector<SyncEvent>(events.begin() + first, end)));
    }

    // The same history given locally: its lines, then its schedule.
    const QString local = dir.filePath("local.db");
    {
        // Appended once before the measurement, so the local turns cover only reading, replaying
        // and writing the schedule.
        std::vector<LevelChange> lines;
        for (const SyncEvent& event : events)
            lines.push_back({QDateTime::fromMSecsSinceEpoch(event.at), event.word, event.levelBefore,
                             event.levelAfter, Answer(event.grade.toInt()), LevelSource::Review});
        ProgressLog(local).append(lines);
    }
    const QString merged = dir.filePath("merged.db");
    Schedule localSchedule;
    const bench::Medians medians = bench::alternatingMedians(
        5,
        [&] {
            ProgressLog history(merged);
            std::vector<SyncEvent> read;
            std::vector<ProgressLog::SegmentFile> files;
            for (size_t i = 0; i < segments.size(); ++i) {
                sync::SegmentRead segment = sync::readSegment(segments[i], theirs);
                if (!segment.ok())
                    throw std::runtime_error(segment.error.toStdString());
                read.insert(read.end(), segment.events.begin(), segment.events.end());
                // The name carries the seq of the segment's first event: as seq starts at 1, the
                // second segment (i = 1) is 20001.log.
                files.push_back({theirs, QStringLiteral("%1.log").arg(i * 20000 + 1)});
            }
            if (history.merge(read, files) != count)
                throw std::runtime_error("not every event was merged");
        },
        [&] {
            localSchedule = replaySchedule(ProgressLog(local).history());
            writeSchedule(local, localSchedule);
        },
        [&] {
            // Each merge has to report all count events as merged, so it cannot start from the log
            // an earlier turn filled.
            QFile::remove(merged);
            ProgressLog(merged).installId(); // a fresh computer's history
        });
    // Compares the results of the last turns, which shows that the two timed sides arrived at the
    // same schedule.
    if (ProgressLog(merged).schedule() != localSchedule)
        throw std::runtime_error("the merged schedule differs from the local replay");
    std::printf("merging %d events from another computer (median; goal: at most 1.5x)\n", count);
    std::printf("  %-34s %13s %13s %9s\n", "operation", "ours", "local replay", "ratio");
    bench::row("read segments and merge", medians.ours, medians.bare);
    return 0;
}
