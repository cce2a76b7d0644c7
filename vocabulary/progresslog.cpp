#include "vocabulary/progresslog.h"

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

#include <map>

#include <sqlite3.h>

namespace kzw {

namespace {

// One row per level change. Histories written before menu commands were recorded lack `source`,
// and those written before the four grades lack `grade`: both are added to them, so every older
// row reads as a review answer graded from `known` (known: 认识, otherwise 不认识).
const QString AnswersTable = QStringLiteral("create table if not exists answers("
                                            "at integer not null, " // milliseconds since 1970, UTC
                                            "word text not null, "
                                            "level_before integer, level_after integer, "
                                            "known integer not null, "
                                            "source text not null default 'review', "
                                            "grade integer, "
                                            "origin text, seq integer)"); // the event's id (see below)
const QString SourceColumn = QStringLiteral("alter table answers add column source text not null default 'review'");
const QString GradeColumn = QStringLiteral("alter table answers add column grade integer");
const QString OriginColumn = QStringLiteral("alter table answers add column origin text");
const QString SeqColumn = QStringLiteral("alter table answers add column seq integer");
// What is shared with the learner's other computers. Each change above and each change to the own
// book has an id unique across computers: the install id of the computer it was made on (`origin`)
// and that computer's sequence number.
const QString SyncTables[] = {
    // This computer's install id, its next sequence number, the last one on the server, and the line
    // from which the books' levels must catch up with a merge.
    QStringLiteral("create table if not exists sync_state(key text primary key, value not null)"),
    QStringLiteral("create table if not exists book_changes(at integer not null, word text not null, "
                   "added integer not null, origin text not null, seq integer not null, "
                   "primary key(origin, seq))"),
    QStringLiteral("create index if not exists book_changes_word on book_changes(word)"),
    // The other computers' segment files already merged.
    QStringLiteral("create table if not exists sync_files(origin text not null, name text not null, "
                   "primary key(origin, name))"),
    // The own book's words a merge put in (1) or took out (0) that the own book has yet to follow.
    QStringLiteral("create table if not exists sync_pending(word text primary key, added integer not null)"),
    QStringLiteral("create unique index if not exists answers_event on answers(origin, seq)")};
const QString InstallIdKey = QStringLiteral("install_id");
const QString NextSeqKey = QStringLiteral("next_seq");
const QString SentSeqKey = QStringLiteral("sent_seq");
const QString CatchUpKey = QStringLiteral("catch_up_from");
const QString OwnBookSeededKey = QStringLiteral("own_book_seeded");
// Each answered word's memory state, always the replay of the review answers above. A history
// whose user_version is below ScheduleVersion has not been replayed yet.
const QString ScheduleTable = QStringLiteral("create table if not exists schedule("
                                             "word text primary key, state integer not null, "
                                             "step integer not null, stability real not null, "
                                             "difficulty real not null, due integer not null, "
                                             "last_review integer not null, reps integer not null, "
                                             "lapses integer not null, scheduled_days integer not null, "
                                             "elapsed_days integer not null, first_answer integer not null)");
constexpr int ScheduleVersion = 1;
const QString MenuSource = QStringLiteral("menu");
const QString ReviewSource = QStringLiteral("review");

QStringList columnsOf(sql::Database& db, const QString& table = QStringLiteral("answers")) {
    QStringList names;
    sql::Statement columns(db, QStringLiteral("pragma table_info(%1)").arg(table));
    while (columns.step())
        names << columns.value(1).toString();
    return names;
}

QVariant levelValue(const sql::Statement& row, int column) {
    return row.isNull(column) ? QVariant() : QVariant(int(row.int64(column)));
}

LevelCounts atLeastZero(const LevelCounts& counts) {
    return {std::max(counts.one, 0), std::max(counts.two, 0), std::max(counts.three, 0)};
}

// The changes in the order made, or as `order` says ("order by …", with a limit if wanted), their
// times in local time or, for a replay that needs only the instant, in UTC (much cheaper to make).
std::vector<LevelChange> readHistory(sql::Database& db,
                                     const QString& order = QStringLiteral("order by rowid"),
                                     Qt::TimeSpec times = Qt::LocalTime) {
    const QStringList columns = columnsOf(db);
    // Reading never adds a column: an older history reads as review answers graded from `known`.
    const QString source = columns.contains(QStringLiteral("source")) ? QStringLiteral("source") : QStringLiteral("'review'");
    const QString grade = columns.contains(QStringLiteral("grade")) ? QStringLiteral("grade") : QStringLiteral("null");
    sql::Statement rows(db, QStringLiteral("select at, word, level_before, level_after, known, %1, %2 "
                                           "from answers %3")
                                .arg(source, grade, order));
    std::vector<LevelChange> answers;
    while (rows.step()) {
        const Answer fromKnown = rows.int64(4) ? Answer::Known : Answer::NotKnown;
        const qint64 graded = rows.isNull(6) ? 0 : rows.int64(6);
        answers.push_back({QDateTime::fromMSecsSinceEpoch(rows.int64(0), times), rows.value(1).toString(),
                           levelValue(rows, 2), levelValue(rows, 3),
                           graded >= 1 && graded <= 4 ? Answer(graded) : fromKnown,
                           rows.value(5).toString() == MenuSource ? LevelSource::Menu : LevelSource::Review});
    }
    return answers;
}

const QString WriteScheduled =
    QStringLiteral("insert or replace into schedule values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

void writeScheduled(sql::Statement& write, const QString& word, const ScheduledWord& scheduled) {
    write.reset();
    const fsrs::Card& c = scheduled.card;
    write.bindAll({word, int(c.state), c.learningStep, c.stability, c.difficulty, qint64(c.due), qint64(c.lastReview),
                   c.reps, c.lapses, c.scheduledDays, c.elapsedDays, scheduled.firstAnswer});
    write.step();
}

// A row of `select * from schedule`.
ScheduledWord scheduledFrom(const sql::Statement& read) {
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
    read.reset();
    read.bind(1, word);
    if (!read.step())
        return std::nullopt;
    return scheduledFrom(read);
}

int userVersion(sql::Database& db) {
    sql::Statement version(db, QStringLiteral("pragma user_version"));
    return version.step() ? int(version.int64(0)) : 0;
}

// What a file at the history's path holds.
enum class Layout {
    Empty,   // no table at all (a file of zero bytes, or a fresh one): a history not yet written
    History, // the answers, with or without the schedule, in a form this program wrote
    Foreign  // anything else: not ours to read or change
};

Layout layoutOf(sql::Database& db) {
    QStringList tables;
    sql::Statement names(
        db,
        QStringLiteral("select name from sqlite_master where type = 'table' and name not like 'sqlite_%'"));
    while (names.step())
        tables << names.value(0).toString();
    if (tables.isEmpty())
        return Layout::Empty;
    const QSet<QString> ours{QStringLiteral("answers"),    QStringLiteral("schedule"),
                             QStringLiteral("sync_state"), QStringLiteral("book_changes"),
                             QStringLiteral("sync_files"), QStringLiteral("sync_pending")};
    if (!tables.contains(QStringLiteral("answers")) ||
        !ours.contains(QSet<QString>(tables.begin(), tables.end())))
        return Layout::Foreign;
    // Every form the answers table has had: the first five columns, then source, then grade, then
    // the id.
    static const QStringList answerColumns{
        QStringLiteral("at"),          QStringLiteral("word"),   QStringLiteral("level_before"),
        QStringLiteral("level_after"), QStringLiteral("known"),  QStringLiteral("source"),
        QStringLiteral("grade"),       QStringLiteral("origin"), QStringLiteral("seq")};
    const QStringList answers = columnsOf(db);
    if (answers.size() < 5 || answers != answerColumns.mid(0, answers.size()))
        return Layout::Foreign;
    if (!tables.contains(QStringLiteral("schedule")))
        return Layout::History;
    static const QStringList scheduleColumns{
        QStringLiteral("word"),           QStringLiteral("state"),        QStringLiteral("step"),
        QStringLiteral("stability"),      QStringLiteral("difficulty"),   QStringLiteral("due"),
        QStringLiteral("last_review"),    QStringLiteral("reps"),         QStringLiteral("lapses"),
        QStringLiteral("scheduled_days"), QStringLiteral("elapsed_days"), QStringLiteral("first_answer")};
    return columnsOf(db, QStringLiteral("schedule")) == scheduleColumns ? Layout::History : Layout::Foreign;
}

// The sync merges into the history on a connection of its own: a connection that finds the file
// locked waits for it a while instead of failing at once.
void waitForOtherWriters(sql::Database& db) {
    sqlite3_busy_timeout(db.handle(), 5000);
}

StoreError foreignFile(const QString& path) {
    return StoreError(QStringLiteral("%1 不是悦词坊的复习记录，没有读取或改动它").arg(path));
}

QVariant stateValue(sql::Database& db, const QString& key) {
    sql::Statement read(db, QStringLiteral("select value from sync_state where key = ?"));
    read.bind(1, key);
    return read.step() ? read.value(0) : QVariant();
}

void setState(sql::Database& db, const QString& key, const QVariant& value) {
    sql::Statement write(db, QStringLiteral("insert or replace into sync_state values (?, ?)"));
    write.bindAll({key, value});
    write.step();
}

// Hands out this computer's event ids inside a write transaction; save() keeps the next one.
class EventIds final {
public:
    explicit EventIds(sql::Database& db)
        : m_db(db)
        , m_origin(stateValue(db, InstallIdKey).toString())
        , m_next(std::max<qint64>(stateValue(db, NextSeqKey).toLongLong(), 1)) {}
    const QString& origin() const { return m_origin; }
    qint64 take() { return m_next++; }
    void save() { setState(m_db, NextSeqKey, m_next); }

private:
    sql::Database& m_db;
    QString m_origin;
    qint64 m_next;
};

// The sync tables, this computer's install id, and ids for the lines written before there were ids,
// in the order written.
void upgradeSync(sql::Database& db) {
    for (const QString& table : SyncTables)
        db.exec(table);
    if (stateValue(db, InstallIdKey).isNull())
        setState(db, InstallIdKey, newInstallId());
    std::vector<qint64> lines;
    sql::Statement withoutId(db,
                             QStringLiteral("select rowid from answers where origin is null order by rowid"));
    while (withoutId.step())
        lines.push_back(withoutId.int64(0));
    if (lines.empty())
        return;
    EventIds ids(db);
    sql::Statement give(db, QStringLiteral("update answers set origin = ?, seq = ? where rowid = ?"));
    for (const qint64 line : lines) {
        give.reset();
        give.bindAll({ids.origin(), ids.take(), line});
        give.step();
    }
    ids.save();
}

// Brings a history file to the current form inside the caller's transaction: the tables, the
// columns, the events' ids, and the schedule replayed from the answers when it was never built.
void upgrade(sql::Database& db) {
    db.exec(AnswersTable);
    const QStringList columns = columnsOf(db);
    if (!columns.contains(QStringLiteral("source")))
        db.exec(SourceColumn);
    if (!columns.contains(QStringLiteral("grade")))
        db.exec(GradeColumn);
    if (!columns.contains(QStringLiteral("origin")))
        db.exec(OriginColumn);
    if (!columns.contains(QStringLiteral("seq")))
        db.exec(SeqColumn);
    upgradeSync(db);
    if (userVersion(db) >= ScheduleVersion)
        return;
    db.exec(ScheduleTable);
    db.exec(QStringLiteral("delete from schedule"));
    const Schedule replayed = replaySchedule(readHistory(db));
    sql::Statement write(db, WriteScheduled);
    for (auto it = replayed.cbegin(); it != replayed.cend(); ++it)
        writeScheduled(write, it.key(), it.value());
    db.exec(QStringLiteral("pragma user_version = %1").arg(ScheduleVersion));
}

// A write transaction that is rolled back unless committed.
class Transaction final {
public:
    explicit Transaction(sql::Database& db)
        : m_db(db) {
        m_db.exec(QStringLiteral("begin immediate"));
    }
    ~Transaction() {
        if (!m_done) {
            try {
                m_db.exec(QStringLiteral("rollback"));
            } catch (const StoreError&) {
            }
        }
    }
    void commit() {
        m_db.exec(QStringLiteral("commit"));
        m_done = true;
    }

private:
    sql::Database& m_db;
    bool m_done = false;
};

} // namespace

void LevelCounts::add(int number, int delta) {
    if (number == 1)
        one += delta;
    else if (number == 2)
        two += delta;
    else if (number == 3)
        three += delta;
}

ProgressLog::ProgressLog(QString path)
    : m_path(std::move(path)) {}

ProgressLog::~ProgressLog() = default;

QString ProgressLog::defaultPath() {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(data).filePath(QStringLiteral("kzw/progress.db"));
}

sql::Database& ProgressLog::writer() {
    if (m_db && m_writable && m_current)
        return *m_db;
    if (!m_writable) {
        const bool fresh = !QFileInfo::exists(m_path);
        if (fresh) {
            if (const QString problem = makePrivateFolder(QFileInfo(m_path).absolutePath());
                !problem.isEmpty())
                throw StoreError(problem);
        }
        m_db.reset();
        m_db = std::make_unique<sql::Database>(m_path, sql::Database::Mode::Create);
        waitForOtherWriters(*m_db);
        m_writable = true;
        if (fresh)
            QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
    }
    if (layoutOf(*m_db) == Layout::Foreign)
        throw foreignFile(m_path);
    Transaction transaction(*m_db);
    upgrade(*m_db);
    transaction.commit();
    m_current = true;
    return *m_db;
}

sql::Database* ProgressLog::reader() const {
    if (!QFileInfo(m_path).isFile()) { // gone since it was opened, or never there
        m_db.reset();
        m_writable = false;
        return nullptr;
    }
    if (!m_db) {
        m_db = std::make_unique<sql::Database>(m_path, sql::Database::Mode::ReadOnly);
        waitForOtherWriters(*m_db);
    }
    try {
        const Layout layout = layoutOf(*m_db);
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
        m_db = std::make_unique<sql::Database>(m_path, sql::Database::Mode::OpenExisting);
        m_writable = true;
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
    insert.bindAll({change.at.toMSecsSinceEpoch(), change.word, change.before, change.after,
                    remembered(change.answer) ? 1 : 0, review ? ReviewSource : MenuSource,
                    review ? QVariant(int(change.answer)) : QVariant(), ids.origin(), seq});
    insert.step();
    return seq;
}

} // namespace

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
            const ScheduledWord* before = appended.scheduleBefore ? &*appended.scheduleBefore : nullptr;
            appended.scheduleAfter = scheduleAnswer(before, change.at.toMSecsSinceEpoch(), change.answer);
            sql::Statement write(db, WriteScheduled);
            writeScheduled(write, change.word, appended.scheduleAfter);
        }
        transaction.commit();
        return appended;
    } catch (const StoreError& error) {
        throw fileFailure(QStringLiteral("无法记录复习进度"), m_path, error);
    }
}

void ProgressLog::append(const std::vector<LevelChange>& changes) {
    try {
        sql::Database& db = writer();
        Transaction transaction(db);
        sql::Statement insert(db, InsertAnswer);
        sql::Statement read(db, QStringLiteral("select * from schedule where word = ?"));
        EventIds ids(db);
        // The words these answers schedule, each written once at the end.
        Schedule moved;
        for (const LevelChange& change : changes) {
            insertAnswer(insert, change, ids);
            if (change.source != LevelSource::Review)
                continue;
            const auto earlier = moved.constFind(change.word);
            const std::optional<ScheduledWord> before =
                earlier != moved.cend() ? std::optional(*earlier) : readScheduled(read, change.word);
            moved.insert(change.word,
                         scheduleAnswer(before ? &*before : nullptr, change.at.toMSecsSinceEpoch(), change.answer));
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

void ProgressLog::takeBack(const Appended& appended) {
    try {
        sql::Database& db = writer();
        Transaction transaction(db);
        // By its id: a merge may have moved the line since.
        sql::Statement remove(db, QStringLiteral("delete from answers where origin = ? and seq = ?"));
        remove.bindAll({EventIds(db).origin(), appended.seq});
        remove.step();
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
        sql::Statement last(db, QStringLiteral("select coalesce(max(rowid), 0) from answers"));
        last.step();
        line = last.int64(0);
    });
    return line;
}

std::optional<QVariant> ProgressLog::latestLevelOf(const QString& word) const {
    std::optional<QVariant> level;
    readWith(HistoryFailure, [&](sql::Database& db) {
        sql::Statement row(
            db, QStringLiteral("select level_after from answers where word = ? order by rowid desc limit 1"));
        row.bind(1, word);
        if (row.step())
            level = levelValue(row, 0);
    });
    return level;
}

std::optional<ScheduledWord> ProgressLog::scheduleOf(const QString& word) const {
    // A history from before the schedule was stored is replayed whole, as schedule() does.
    std::optional<ScheduledWord> found;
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
                          rows.isNull(1) ? QVariant() : QVariant(int(rows.int64(1))));
    });
    return levels;
}

QSet<QString> ProgressLog::missedWords(const QDateTime& since, int failures) const {
    QSet<QString> words;
    readWith(HistoryFailure, [&](sql::Database& db) {
        // A history from before menu commands were recorded holds review answers only.
        const QString source = columnsOf(db).contains(QStringLiteral("source")) ? QStringLiteral("source")
                                                                                : QStringLiteral("?1");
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
            schedule = replaySchedule(readHistory(db));
            return;
        }
        sql::Statement rows(db, QStringLiteral("select * from schedule"));
        while (rows.step())
            schedule.insert(rows.value(0).toString(), scheduledFrom(rows));
    });
    return schedule;
}

namespace {

const QString SyncFailure = QStringLiteral("无法读写同步记录");

// A line of the answers table as an event: `select LevelColumns from answers`.
const QString LevelColumns =
    QStringLiteral("at, word, level_before, level_after, known, source, grade, origin, seq");

SyncEvent levelEvent(const sql::Statement& row) {
    SyncEvent event;
    event.at = row.int64(0);
    event.word = row.value(1).toString();
    event.levelBefore = levelValue(row, 2);
    event.levelAfter = levelValue(row, 3);
    event.known = row.int64(4) != 0;
    event.source = row.value(5).toString();
    event.grade = levelValue(row, 6);
    event.origin = row.value(7).toString();
    event.seq = row.int64(8);
    return event;
}

void insertLevelEvent(sql::Statement& insert, const SyncEvent& event) {
    insert.reset();
    insert.bindAll({event.at, event.word, event.levelBefore, event.levelAfter, event.known ? 1 : 0,
                    event.source == MenuSource ? MenuSource : ReviewSource, event.grade, event.origin,
                    event.seq});
    insert.step();
}

// The answer a review event records: its grade, or for an answer from before the grades, `known`.
Answer answerOf(const SyncEvent& event) {
    const int grade = event.grade.isNull() ? 0 : event.grade.toInt();
    if (grade >= 1 && grade <= 4)
        return Answer(grade);
    return event.known ? Answer::Known : Answer::NotKnown;
}

// For a replay: the time in UTC.
LevelChange levelChangeOf(const SyncEvent& event) {
    return {QDateTime::fromMSecsSinceEpoch(event.at, Qt::UTC),
            event.word,
            event.levelBefore,
            event.levelAfter,
            answerOf(event),
            event.source == MenuSource ? LevelSource::Menu : LevelSource::Review};
}

// The own book's events of other computers: recorded, and each word they touch left to the own book
// as its latest event says.
void mergeOwnBook(sql::Database& db, const std::vector<SyncEvent>& fresh) {
    sql::Statement insert(db, QStringLiteral("insert into book_changes values (?, ?, ?, ?, ?)"));
    QSet<QString> words;
    for (const SyncEvent& event : fresh) {
        insert.reset();
        insert.bindAll({event.at, event.word, event.kind == SyncEvent::Kind::OwnBookAdd ? 1 : 0, event.origin,
                        event.seq});
        insert.step();
        words.insert(event.word);
    }
    sql::Statement latest(db, QStringLiteral("select added from book_changes where word = ? "
                                             "order by at desc, origin desc, seq desc limit 1"));
    sql::Statement pending(db, QStringLiteral("insert or replace into sync_pending values (?, ?)"));
    for (const QString& word : std::as_const(words)) {
        latest.reset();
        latest.bind(1, word);
        latest.step();
        pending.reset();
        pending.bindAll({word, latest.int64(0)});
        pending.step();
    }
}

// The level events of other computers: the lines from the earliest of them on are rewritten in
// replay order, the levels of the words they touch replayed through them (an answer moves the level
// it finds, a menu command sets its own), and those words' schedules replayed.
void mergeLevels(sql::Database& db, std::vector<SyncEvent> fresh) {
    std::sort(fresh.begin(), fresh.end(), replaysBefore);
    // The lines before `cut` stay as they are: every one of them is earlier than every new event.
    qint64 cut = 0;
    {
        sql::Statement first(
            db, QStringLiteral("select min(rowid), (select coalesce(max(rowid), 0) from answers) "
                               "from answers where at >= ?"));
        first.bind(1, fresh.front().at);
        first.step();
        cut = first.isNull(0) ? first.int64(1) : first.int64(0) - 1;
    }
    std::vector<SyncEvent> lines;
    {
        sql::Statement tail(
            db, QStringLiteral("select %1 from answers where rowid > ? order by rowid").arg(LevelColumns));
        tail.bind(1, cut);
        while (tail.step())
            lines.push_back(levelEvent(tail));
    }
    lines.insert(lines.end(), fresh.cbegin(), fresh.cend());
    std::stable_sort(lines.begin(), lines.end(), replaysBefore);

    QSet<QString> touched;
    for (const SyncEvent& event : fresh)
        touched.insert(event.word);
    // Each touched word's changes before the cut (for its level there and its schedule).
    std::vector<LevelChange> history;
    QHash<QString, QVariant> level;
    if (cut > 0) {
        for (LevelChange& change :
             readHistory(db, QStringLiteral("where rowid <= %1 order by rowid").arg(cut), Qt::UTC)) {
            if (!touched.contains(change.word))
                continue;
            level.insert(change.word, change.after);
            history.push_back(std::move(change));
        }
    }
    for (SyncEvent& line : lines) {
        if (!touched.contains(line.word))
            continue;
        auto current = level.find(line.word);
        if (current == level.end())
            current = level.insert(line.word, line.levelBefore);
        line.levelBefore = *current;
        if (line.source != MenuSource)
            line.levelAfter = levelAfterAnswer(line.levelBefore, answerOf(line));
        *current = line.levelAfter;
        history.push_back(levelChangeOf(line));
    }

    sql::Statement remove(db, QStringLiteral("delete from answers where rowid > ?"));
    remove.bind(1, cut);
    remove.step();
    sql::Statement insert(
        db, QStringLiteral("insert into answers (%1) values (?, ?, ?, ?, ?, ?, ?, ?, ?)").arg(LevelColumns));
    for (const SyncEvent& line : lines)
        insertLevelEvent(insert, line);

    const Schedule replayed = replaySchedule(history);
    sql::Statement write(db, WriteScheduled);
    for (auto it = replayed.cbegin(); it != replayed.cend(); ++it)
        writeScheduled(write, it.key(), it.value());

    const QVariant pending = stateValue(db, CatchUpKey);
    setState(db, CatchUpKey, pending.isNull() ? cut : std::min(pending.toLongLong(), cut));
}

} // namespace

QString ProgressLog::installId() {
    try {
        return stateValue(writer(), InstallIdKey).toString();
    } catch (const StoreError& error) {
        throw fileFailure(SyncFailure, m_path, error);
    }
}

void ProgressLog::recordOwnBook(const QStringList& words, bool added, const QDateTime& at) {
    if (words.isEmpty())
        return;
    try {
        sql::Database& db = writer();
        Transaction transaction(db);
        EventIds ids(db);
        sql::Statement insert(db, QStringLiteral("insert into book_changes values (?, ?, ?, ?, ?)"));
        for (const QString& word : words) {
            insert.reset();
            insert.bindAll({at.toMSecsSinceEpoch(), word, added ? 1 : 0, ids.origin(), ids.take()});
            insert.step();
        }
        ids.save();
        transaction.commit();
    } catch (const StoreError& error) {
        throw fileFailure(SyncFailure, m_path, error);
    }
}

bool ProgressLog::ownBookSeeded() {
    try {
        return !stateValue(writer(), OwnBookSeededKey).isNull();
    } catch (const StoreError& error) {
        throw fileFailure(SyncFailure, m_path, error);
    }
}

void ProgressLog::seedOwnBook(const QStringList& words, const QDateTime& at) {
    try {
        sql::Database& db = writer();
        Transaction transaction(db);
        if (!stateValue(db, OwnBookSeededKey).isNull())
            return;
        // A word the book's recorded changes know already is left to them.
        sql::Statement known(db, QStringLiteral("select 1 from book_changes where word = ?"));
        sql::Statement insert(db, QStringLiteral("insert into book_changes values (?, ?, 1, ?, ?)"));
        EventIds ids(db);
        for (const QString& word : words) {
            known.reset();
            known.bind(1, word);
            if (known.step())
                continue;
            insert.reset();
            insert.bindAll({at.toMSecsSinceEpoch(), word, ids.origin(), ids.take()});
            insert.step();
        }
        ids.save();
        setState(db, OwnBookSeededKey, 1);
        transaction.commit();
    } catch (const StoreError& error) {
        throw fileFailure(SyncFailure, m_path, error);
    }
}

std::vector<SyncEvent> ProgressLog::unsentEvents(int limit) {
    std::vector<SyncEvent> events;
    try {
        sql::Database& db = writer();
        const QVariant sent = stateValue(db, SentSeqKey);
        sql::Statement rows(db,
                            QStringLiteral("select %1, 0 from answers where origin = ?1 and seq > ?2 "
                                           "union all select at, word, null, null, added, null, null, "
                                           "origin, seq, 1 from book_changes where origin = ?1 and seq > ?2 "
                                           "order by seq limit ?3")
                                .arg(LevelColumns));
        rows.bindAll({stateValue(db, InstallIdKey), sent.isNull() ? 0 : sent.toLongLong(), limit});
        while (rows.step()) {
            SyncEvent event = levelEvent(rows);
            if (rows.int64(9) == 1) {
                event.kind = event.known ? SyncEvent::Kind::OwnBookAdd : SyncEvent::Kind::OwnBookRemove;
                event.known = false;
                event.source.clear();
            }
            events.push_back(std::move(event));
        }
    } catch (const StoreError& error) {
        throw fileFailure(SyncFailure, m_path, error);
    }
    return events;
}

void ProgressLog::markSent(qint64 seq) {
    try {
        setState(writer(), SentSeqKey, seq);
    } catch (const StoreError& error) {
        throw fileFailure(SyncFailure, m_path, error);
    }
}

QSet<QString> ProgressLog::knownFiles(const QString& origin) {
    QSet<QString> names;
    try {
        sql::Statement rows(writer(), QStringLiteral("select name from sync_files where origin = ?"));
        rows.bind(1, origin);
        while (rows.step())
            names.insert(rows.value(0).toString());
    } catch (const StoreError& error) {
        throw fileFailure(SyncFailure, m_path, error);
    }
    return names;
}

int ProgressLog::merge(const std::vector<SyncEvent>& events, const std::vector<SegmentFile>& files) {
    try {
        sql::Database& db = writer();
        Transaction transaction(db);
        const QString ours = stateValue(db, InstallIdKey).toString();
        sql::Statement heldLine(db, QStringLiteral("select 1 from answers where origin = ? and seq = ?"));
        sql::Statement heldBookChange(
            db, QStringLiteral("select 1 from book_changes where origin = ? and seq = ?"));
        QSet<std::pair<QString, qint64>> seen;
        std::vector<SyncEvent> levels;
        std::vector<SyncEvent> book;
        for (const SyncEvent& event : events) {
            if (event.origin == ours || seen.contains({event.origin, event.seq}))
                continue;
            seen.insert({event.origin, event.seq});
            bool held = false;
            for (sql::Statement* lookup : {&heldLine, &heldBookChange}) {
                lookup->reset();
                lookup->bindAll({event.origin, event.seq});
                held = held || lookup->step();
            }
            if (!held)
                (event.kind == SyncEvent::Kind::Level ? levels : book).push_back(event);
        }
        if (!book.empty())
            mergeOwnBook(db, book);
        if (!levels.empty())
            mergeLevels(db, levels);
        sql::Statement record(db, QStringLiteral("insert or ignore into sync_files values (?, ?)"));
        for (const SegmentFile& file : files) {
            record.reset();
            record.bindAll({file.origin, file.name});
            record.step();
        }
        transaction.commit();
        return int(levels.size() + book.size());
    } catch (const StoreError& error) {
        throw fileFailure(QStringLiteral("无法合并其他电脑的学习记录"), m_path, error);
    }
}

ProgressLog::CatchUp ProgressLog::pendingCatchUp() const {
    CatchUp pending;
    readWith(SyncFailure, [&](sql::Database& db) {
        if (!columnsOf(db, QStringLiteral("sync_pending")).isEmpty()) {
            const QVariant from = stateValue(db, CatchUpKey);
            if (!from.isNull())
                pending.fromLine = from.toLongLong();
            sql::Statement words(db, QStringLiteral("select word, added from sync_pending"));
            while (words.step())
                pending.ownBook.insert(words.value(0).toString(), words.int64(1) != 0);
        }
    });
    return pending;
}

void ProgressLog::clearCatchUp(const CatchUp& caughtUp) {
    if (caughtUp.isEmpty())
        return;
    try {
        sql::Database& db = writer();
        Transaction transaction(db);
        if (caughtUp.fromLine) {
            sql::Statement clear(db, QStringLiteral("delete from sync_state where key = ? and value = ?"));
            clear.bindAll({CatchUpKey, *caughtUp.fromLine});
            clear.step();
        }
        sql::Statement clear(db, QStringLiteral("delete from sync_pending where word = ? and added = ?"));
        for (auto it = caughtUp.ownBook.cbegin(); it != caughtUp.ownBook.cend(); ++it) {
            clear.reset();
            clear.bindAll({it.key(), it.value() ? 1 : 0});
            clear.step();
        }
        transaction.commit();
    } catch (const StoreError& error) {
        throw fileFailure(SyncFailure, m_path, error);
    }
}

std::vector<DayProgress> progressByDay(const std::vector<LevelChange>& history, const LevelCounts& now,
                                       const QDate& today) {
    std::map<QDate, std::vector<const LevelChange*>> byDay;
    for (const LevelChange& answer : history)
        byDay[answer.at.date()].push_back(&answer);
    const QDate first = byDay.empty() ? today : std::min(byDay.begin()->first, today);

    std::vector<DayProgress> days(first.daysTo(today) + 1);
    LevelCounts running = now;
    for (int i = int(days.size()) - 1; i >= 0; --i) {
        DayProgress& day = days[i];
        day.day = first.addDays(i);
        day.levels = atLeastZero(running);
        const auto answers = byDay.find(day.day);
        if (answers == byDay.end())
            continue;
        // Taking the day's answers back, newest first, gives the state at the end of the day before.
        for (auto it = answers->second.rbegin(); it != answers->second.rend(); ++it) {
            if ((*it)->source == LevelSource::Review)
                ++(remembered((*it)->answer) ? day.known : day.notKnown);
            running.add(levelNumber((*it)->after), -1);
            running.add(levelNumber((*it)->before), +1);
        }
    }
    return days;
}

} // namespace kzw
