/*
 * Stores level changes and the schedules that follow from them in one SQLite file, through a
 * single connection held in m_db. Reads go through readWith(), which asks reader() for the
 * connection and leaves the caller's default result untouched when there is nothing to read.
 * Writes first call writer(), which opens the file for writing and upgrades it, and then do their
 * own work in one transaction. A review answer touches both the answers and the schedule table, a
 * menu change only the answers. Store errors on these paths are rethrown with the path and what
 * could not be done.
 */
#include "vocabulary/progresslog.h"

#include "vocabulary/historytables.h"

#include "common/privatefolder.h"
#include "vocabulary/sqlite.h"
#include "vocabulary/storeerror.h"
#include "vocabulary/wordschedule.h"
#include "vocabulary/wordstatements.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

#include <sqlite3.h>

namespace kzw {

namespace history {


QStringList columnsOf(sql::Database& db, const QString& table) {
    QStringList names;
    sql::Statement columns(db, QStringLiteral("pragma table_info(%1)").arg(table));
    while (columns.step())
        names << columns.value(1).toString();
    return names;
}

// `order` is pasted in after the table name, so it may carry a limit as well as an ordering and
// must be SQL written in the code. Columns an old file lacks are replaced by literals, which keeps
// the positions 0 to 6 the same for either form.
std::vector<LevelChange> readHistory(sql::Database& db, const QString& order, Qt::TimeSpec times) {
    const QStringList columns = columnsOf(db);
    // Reading never adds a column: an older history reads as review answers graded from `known`.
    const QString source = columns.contains(QStringLiteral("source")) ? QStringLiteral("source") : QStringLiteral("'review'");
    const QString grade = columns.contains(QStringLiteral("grade")) ? QStringLiteral("grade") : QStringLiteral("null");
    sql::Statement rows(db, QStringLiteral("select at, word, level_before, level_after, known, %1, %2 "
                                           "from answers %3")
                                .arg(source, grade, order));
    std::vector<LevelChange> answers;
    while (rows.step()) {
        // The known flag holds only two outcomes, so this fallback can give Known or NotKnown but
        // never Hard or Easy.
        const Answer fromKnown = rows.int64(4) ? Answer::Known : Answer::NotKnown;
        // Null becomes 0, which lies outside the grades 1 to 4 and so selects the fallback. A
        // stored 2 reads as Hard; a null grade with known = 1 reads as Known.
        const qint64 graded = rows.isNull(6) ? 0 : rows.int64(6);
        answers.push_back({QDateTime::fromMSecsSinceEpoch(rows.int64(0), times), rows.value(1).toString(),
                           sql::nullableInt(rows, 2), sql::nullableInt(rows, 3),
                           graded >= 1 && graded <= 4 ? Answer(graded) : fromKnown,
                           rows.value(5).toString() == MenuSource ? LevelSource::Menu : LevelSource::Review});
    }
    return answers;
}

// Takes a prepared statement so that a batch can reuse it for many words. The reset has to come
// first, since SQLite refuses new bindings on a statement that has been stepped. The values are
// bound in the column order that scheduledFrom() reads back, with the word in front; change both
// together.
void writeScheduled(sql::Statement& write, const QString& word, const ScheduledWord& scheduled) {
    write.reset();
    const fsrs::Card& c = scheduled.card;
    write.bindAll({word, int(c.state), c.learningStep, c.stability, c.difficulty, qint64(c.due), qint64(c.lastReview),
                   c.reps, c.lapses, c.scheduledDays, c.elapsedDays, scheduled.firstAnswer});
    write.step();
}

// An absent key gives an invalid QVariant.
QVariant stateValue(sql::Database& db, const QString& key) {
    sql::Statement read(db, QStringLiteral("select value from sync_state where key = ?"));
    read.bind(1, key);
    return read.step() ? read.value(0) : QVariant();
}

// Opens no transaction of its own: inside a caller's transaction the value is kept or dropped with
// the rest of it.
void setState(sql::Database& db, const QString& key, const QVariant& value) {
    sql::Statement write(db, QStringLiteral("insert or replace into sync_state values (?, ?)"));
    write.bindAll({key, value});
    write.step();
}

} // namespace history

using namespace history;

namespace {

// A row of `select * from schedule`.
ScheduledWord scheduledFrom(const sql::Statement& read) {
    // Columns are read by position, so adding or moving a column in the table shifts what lands in
    // each field. Column 0 is the word, which callers take themselves when they need it.
    ScheduledWord scheduled;
    fsrs::Card& c = scheduled.card;
    c.state = fsrs::State(read.int64(1));
    c.learningStep = int(read.int64(2));
    c.stability = read.value(3).toDouble();
    c.difficulty = read.value(4).toDouble();
    c.due = read.int64(5);
    c.lastReview = read.int64(6);
    c.reps = int(read.int64(7));
    c.lapses = int(read.int64(8));
    c.scheduledDays = int(read.int64(9));
    c.elapsedDays = int(read.int64(10));
    scheduled.firstAnswer = read.int64(11);
    return scheduled;
}

// `read`: select * from schedule where word = ?
std::optional<ScheduledWord> readScheduled(sql::Statement& read, const QString& word) {
    // Clears the previous word's run, so one prepared statement can serve a whole batch.
    read.reset();
    read.bind(1, word);
    if (!read.step())
        return std::nullopt;
    return scheduledFrom(read);
}

// The sync merges into the history on a connection of its own: a connection that finds the file
// locked waits for it a while instead of failing at once.
void waitForOtherWriters(sql::Database& db) {
    // The time is in milliseconds: SQLite keeps retrying for about five seconds before it reports
    // the file as busy. The setting belongs to the connection, not to the file.
    sqlite3_busy_timeout(db.handle(), 5000);
}

// Shared by writer() and reader(), so both refuse such a file with the same message.
StoreError foreignFile(const QString& path) {
    return StoreError(QStringLiteral("%1 不是悦词坊的复习记录，没有读取或改动它").arg(path));
}

} // namespace

// Touches no file; the connection is opened by the first read or write.
ProgressLog::ProgressLog(QString path)
    : m_path(std::move(path)) {}

// Defined here because the header only declares sql::Database, and destroying the unique_ptr needs
// the complete type.
ProgressLog::~ProgressLog() = default;

// GenericDataLocation carries no application name, so the program's own folder is part of the
// appended path. Nothing is created here.
QString ProgressLog::defaultPath() {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(data).filePath(QStringLiteral("kzw/progress.db"));
}

// Opening for writing and upgrading are separate steps with a flag each. reader() may already have
// opened a writable connection to finish a cut-off write; that connection is kept, and only the
// layout check and upgrade still run.
sql::Database& ProgressLog::writer() {
    if (m_db && m_writable && m_current)
        return *m_db;
    if (!m_writable) {
        // Asked before opening, since opening in Create mode can make the file and hide the
        // difference.
        const bool fresh = !QFileInfo::exists(m_path);
        if (fresh) {
            if (const QString problem = makePrivateFolder(QFileInfo(m_path).absolutePath());
                !problem.isEmpty())
                throw StoreError(problem);
        }
        // Drops the read-only connection first. If the new open throws, m_db is null and
        // m_writable still false, so the next call starts over.
        m_db.reset();
        m_db = std::make_unique<sql::Database>(m_path, sql::Database::Mode::Create);
        waitForOtherWriters(*m_db);
        m_writable = true;
        // Only a file made here is narrowed to its owner, before any answer is written to it; an
        // existing file keeps its permissions.
        if (fresh)
            QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
    }
    // Checked ahead of the transaction, so no table is added to a file of another kind.
    if (layoutOf(*m_db) == Layout::Foreign)
        throw foreignFile(m_path);
    // The upgrade is committed on its own, before the caller begins a transaction for its rows, so
    // a failed insert later does not undo it.
    Transaction transaction(*m_db);
    upgrade(*m_db);
    transaction.commit();
    m_current = true;
    return *m_db;
}

// Null means there is nothing to read and is not an error. A connection that writer() opened is
// reused as it is, so reads do not always run on a read-only one.
sql::Database* ProgressLog::reader() const {
    if (!QFileInfo(m_path).isFile()) { // gone since it was opened, or never there
        // On Unix an open connection would go on reading the deleted file. Clearing m_writable
        // also sends the next write through the steps that make the file again.
        m_db.reset();
        m_writable = false;
        return nullptr;
    }
    if (!m_db) {
        m_db = std::make_unique<sql::Database>(m_path, sql::Database::Mode::ReadOnly);
        waitForOtherWriters(*m_db);
    }
    // The layout is looked up on every call, so a leftover journal or a replaced table shows up
    // here, before the caller's query runs.
    try {
        const Layout layout = layoutOf(*m_db);
        // This lands in the catch below, which drops the connection before the error goes on to
        // the caller.
        if (layout == Layout::Foreign)
            throw foreignFile(m_path);
        return layout == Layout::Empty ? nullptr : m_db.get();
    } catch (const StoreError& error) {
        // A write cut off by a kill leaves its journal; the first reader has to roll it back, which a
        // read-only connection cannot do. Rolling back only puts the last complete write back.
        const bool cutOffWrite = error.engineCode() == SQLITE_READONLY_ROLLBACK && !m_writable;
        m_db.reset(); // the next read looks at the file afresh
        m_writable = false;
        if (!cutOffWrite)
            throw;
        // OpenExisting rather than Create: a read must not make a file that has vanished in the
        // meantime.
        m_db = std::make_unique<sql::Database>(m_path, sql::Database::Mode::OpenExisting);
        m_writable = true;
        // Goes at most one level deeper: m_writable is now true, so a second failure cannot count
        // as a cut-off write and is rethrown.
        return reader();
    }
}

namespace {

const QString InsertAnswer = QStringLiteral("insert into answers (at, word, level_before, level_after, "
                                            "known, source, grade, origin, seq) "
                                            "values (?, ?, ?, ?, ?, ?, ?, ?, ?)");

// Inserts a change as this computer's next event; returns its sequence number.
qint64 insertAnswer(sql::Statement& insert, const LevelChange& change, EventIds& ids) {
    const bool review = change.source == LevelSource::Review;
    const qint64 seq = ids.take();
    insert.reset();
    // A Hard review is stored as known 1, grade 2, and a NotKnown review as known 0, grade 1. A
    // menu change gets a null grade, because its answer carries no meaning.
    insert.bindAll({change.at.toMSecsSinceEpoch(), change.word, change.before, change.after,
                    remembered(change.answer) ? 1 : 0, review ? ReviewSource : MenuSource,
                    review ? QVariant(int(change.answer)) : QVariant(), ids.origin(), seq});
    insert.step();
    return seq;
}

} // namespace

// The schedule is read before it is overwritten and returned with the result, since takeBack()
// restores that copy instead of working it out again.
ProgressLog::Appended ProgressLog::append(const LevelChange& change) {
    try {
        sql::Database& db = writer();
        Transaction transaction(db);
        sql::Statement insert(db, InsertAnswer);
        EventIds ids(db);
        Appended appended;
        appended.seq = insertAnswer(insert, change, ids);
        ids.save();
        appended.word = change.word;
        if (change.source == LevelSource::Review) {
            sql::Statement read(db, QStringLiteral("select * from schedule where word = ?"));
            appended.scheduleBefore = readScheduled(read, change.word);
            appended.scheduled = true;
            // Null tells scheduleAnswer() that the word has no schedule yet.
            const ScheduledWord* before = appended.scheduleBefore ? &*appended.scheduleBefore : nullptr;
            appended.scheduleAfter =
                scheduleAnswer(before, change.at.toMSecsSinceEpoch(), change.answer, memoryModelOf(db));
            sql::Statement write(db, WriteScheduled);
            writeScheduled(write, change.word, appended.scheduleAfter);
        }
        transaction.commit();
        return appended;
    } catch (const StoreError& error) {
        throw fileFailure(QStringLiteral("无法记录复习进度"), m_path, error);
    }
}

// Each answer is inserted in order, while schedules are worked out in memory and written once per
// word. An empty list still opens or makes the file.
void ProgressLog::append(const std::vector<LevelChange>& changes) {
    try {
        sql::Database& db = writer();
        Transaction transaction(db);
        sql::Statement insert(db, InsertAnswer);
        sql::Statement read(db, QStringLiteral("select * from schedule where word = ?"));
        EventIds ids(db);
        // The words these answers schedule, each written once at the end.
        const fsrs::Scheduler model = memoryModelOf(db);
        Schedule moved;
        for (const LevelChange& change : changes) {
            insertAnswer(insert, change, ids);
            if (change.source != LevelSource::Review)
                continue;
            // A word answered earlier in this batch continues from that result, because its stored
            // row is out of date until the end. For answers to A, B and A again, the table is read
            // once for A and once for B, the second A starts from `moved`, and two schedules are
            // written for three answers.
            const auto earlier = moved.constFind(change.word);
            const std::optional<ScheduledWord> before =
                earlier != moved.cend() ? std::optional(*earlier) : readScheduled(read, change.word);
            moved.insert(change.word,
                         scheduleAnswer(before ? &*before : nullptr, change.at.toMSecsSinceEpoch(), change.answer, model));
        }
        sql::Statement write(db, WriteScheduled);
        for (auto it = moved.cbegin(); it != moved.cend(); ++it)
            writeScheduled(write, it.key(), it.value());
        ids.save();
        transaction.commit();
    } catch (const StoreError& error) {
        throw fileFailure(QStringLiteral("无法记录复习进度"), m_path, error);
    }
}

// The schedule comes back from the saved copy, not from a replay, so anything that moved the
// word's schedule after this append is overwritten. Take back several answers to one word newest
// first.
void ProgressLog::takeBack(const Appended& appended) {
    try {
        sql::Database& db = writer();
        Transaction transaction(db);
        // By its id: a merge may have moved the line since.
        sql::Statement remove(db, QStringLiteral("delete from answers where origin = ? and seq = ?"));
        // A sequence number is unique only within one install id, so both are needed to hit the
        // right line.
        remove.bindAll({EventIds(db).origin(), appended.seq});
        remove.step();
        // A word with an earlier schedule gets it back, and a word scheduled for the first time
        // loses its row. A menu change moved no schedule, so neither branch runs.
        if (appended.scheduled && appended.scheduleBefore) {
            sql::Statement write(db, WriteScheduled);
            writeScheduled(write, appended.word, *appended.scheduleBefore);
        } else if (appended.scheduled) {
            sql::Statement forget(db, QStringLiteral("delete from schedule where word = ?"));
            forget.bind(1, appended.word);
            forget.step();
        }
        transaction.commit();
    } catch (const StoreError& error) {
        throw fileFailure(QStringLiteral("无法记录复习进度"), m_path, error);
    }
}

// Failures in opening the file and in `read` itself are wrapped alike. When reader() gives null,
// `read` is not called, so callers must set their result to the empty answer beforehand.
void ProgressLog::readWith(const QString& failure, const std::function<void(sql::Database&)>& read) const {
    try {
        if (sql::Database* db = reader())
            read(*db);
    } catch (const StoreError& error) {
        throw fileFailure(failure, m_path, error);
    }
}

namespace {

const QString HistoryFailure = QStringLiteral("无法读取复习记录");

} // namespace

std::optional<LevelChange> ProgressLog::lastChange() const {
    std::optional<LevelChange> last;
    readWith(HistoryFailure, [&](sql::Database& db) {
        const std::vector<LevelChange> lines = readHistory(db, QStringLiteral("order by rowid desc limit 1"));
        if (!lines.empty())
            last = lines.front();
    });
    return last;
}

qint64 ProgressLog::lastLine() const {
    qint64 line = 0;
    readWith(HistoryFailure, [&](sql::Database& db) {
        // max() over an empty table is null, which coalesce turns into 0; the query gives one row
        // either way.
        sql::Statement last(db, QStringLiteral("select coalesce(max(rowid), 0) from answers"));
        last.step();
        line = last.int64(0);
    });
    return line;
}

// There are two kinds of nothing: no value at all means the word has no recorded change, while a
// null QVariant inside means its latest change left it without a level.
std::optional<QVariant> ProgressLog::latestLevelOf(const QString& word) const {
    std::optional<QVariant> level;
    readWith(HistoryFailure, [&](sql::Database& db) {
        sql::Statement row(
            db, QStringLiteral("select level_after from answers where word = ? order by rowid desc limit 1"));
        row.bind(1, word);
        if (row.step())
            level = sql::nullableInt(row, 0);
    });
    return level;
}

std::optional<ScheduledWord> ProgressLog::scheduleOf(const QString& word) const {
    // A history from before the schedule was stored is replayed whole, as schedule() does.
    std::optional<ScheduledWord> found;
    // Tells a word without a schedule, where the empty result is final, from a file that stores no
    // schedules yet, where the history must be replayed. With no file it stays false, and
    // schedule() below comes back empty.
    bool stored = false;
    readWith(HistoryFailure, [&](sql::Database& db) {
        if (layoutOf(db) != Layout::History || userVersion(db) < ScheduleVersion)
            return;
        stored = true;
        sql::Statement read(db, QStringLiteral("select * from schedule where word = ?"));
        found = readScheduled(read, word);
    });
    if (stored)
        return found;
    const Schedule all = schedule();
    const auto it = all.constFind(word);
    return it == all.cend() ? std::nullopt : std::optional(*it);
}

QHash<QString, QVariant> ProgressLog::latestLevels(qint64 after) const {
    QHash<QString, QVariant> levels;
    readWith(HistoryFailure, [&](sql::Database& db) {
        sql::Statement rows(
            db, QStringLiteral("select word, level_after from answers where rowid > ? order by rowid"));
        rows.bind(1, after);
        while (rows.step())
            levels.insert(rows.value(0).toString(),
                          sql::nullableInt(rows, 1));
    });
    return levels;
}

QSet<QString> ProgressLog::missedWords(const QDateTime& since, int failures) const {
    QSet<QString> words;
    readWith(HistoryFailure, [&](sql::Database& db) {
        // A history from before menu commands were recorded holds review answers only.
        const QString source = columnsOf(db).contains(QStringLiteral("source")) ? QStringLiteral("source")
                                                                                : QStringLiteral("?1");
        // On a history without the source column the condition becomes ?1 = ?1 and holds for every
        // row. Hard answers are stored as known = 1 and do not count as misses. With failures = 3,
        // a word missed twice before `since` stays out, and a third miss at any time brings it in.
        sql::Statement rows(db, QStringLiteral("select word from answers where known = 0 and %1 = ?1 "
                                               "group by word having max(at) >= ?2 or count(*) >= ?3")
                                    .arg(source));
        rows.bindAll({ReviewSource, since.toMSecsSinceEpoch(), failures});
        while (rows.step())
            words.insert(rows.value(0).toString());
    });
    return words;
}

std::vector<LevelChange> ProgressLog::history() const {
    std::vector<LevelChange> lines;
    readWith(HistoryFailure, [&](sql::Database& db) { lines = readHistory(db); });
    return lines;
}

Schedule ProgressLog::schedule() const {
    Schedule schedule;
    readWith(QStringLiteral("无法读取复习计划"), [&](sql::Database& db) {
        // A history from before the schedule is replayed here; it is stored at the next answer.
        if (userVersion(db) < ScheduleVersion) {
            // Uses the file's own memory parameters, as append() does, so replayed and stored
            // schedules follow the same model.
            schedule = replaySchedule(readHistory(db), memoryModelOf(db));
            return;
        }
        sql::Statement rows(db, QStringLiteral("select * from schedule"));
        while (rows.step())
            schedule.insert(rows.value(0).toString(), scheduledFrom(rows));
    });
    return schedule;
}


} // namespace kzw
