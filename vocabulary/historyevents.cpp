// The history's side of the sync: this computer's events and their ids, and the merge of other
// computers' events into the lines, the schedule and what the stores must catch up with.
#include "vocabulary/progresslog.h"

#include "vocabulary/historytables.h"
#include "vocabulary/levels.h"
#include "vocabulary/sqlite.h"
#include "vocabulary/storeerror.h"
#include "vocabulary/wordschedule.h"

#include <algorithm>
#include <utility>

namespace kzw {

using namespace history;

namespace {

const QString SyncFailure = QStringLiteral("无法读写同步记录");

// A line of the answers table as an event: `select LevelColumns from answers`.
const QString LevelColumns =
    QStringLiteral("at, word, level_before, level_after, known, source, grade, origin, seq");

// Reads by position, so it depends on the column order of LevelColumns. unsentEvents shapes its
// book and parameters rows to the same nine positions to reuse it.
SyncEvent levelEvent(const sql::Statement& row) {
    SyncEvent event;
    event.at = row.int64(0);
    event.word = row.value(1).toString();
    event.levelBefore = sql::nullableInt(row, 2);
    event.levelAfter = sql::nullableInt(row, 3);
    event.known = row.int64(4) != 0;
    event.source = row.value(5).toString();
    event.grade = sql::nullableInt(row, 6);
    event.origin = row.value(7).toString();
    event.seq = row.int64(8);
    return event;
}

// `insert` must take its values in the order of LevelColumns. A source other than the menu is
// stored as a review, and null levels and grades stay null.
void insertLevelEvent(sql::Statement& insert, const SyncEvent& event) {
    insert.reset();
    insert.bindAll({event.at, event.word, event.levelBefore, event.levelAfter, event.known ? 1 : 0,
                    event.source == MenuSource ? MenuSource : ReviewSource, event.grade, event.origin,
                    event.seq});
    insert.step();
}

// The answer a review event records: its grade, or for an answer from before the grades, `known`.
Answer answerOf(const SyncEvent& event) {
    // A null grade becomes 0, which lies outside 1 to 4 and so falls through to `known`, as does a
    // number such as 7. A grade of 3 gives Answer(3).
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
    // A plain insert: an id already in the table would break its primary key (origin, seq), so the
    // caller must have filtered out the held events, as merge does.
    sql::Statement insert(db, QStringLiteral("insert into book_changes values (?, ?, ?, ?, ?)"));
    QSet<QString> words;
    for (const SyncEvent& event : fresh) {
        insert.reset();
        insert.bindAll({event.at, event.word, event.kind == SyncEvent::Kind::OwnBookAdd ? 1 : 0, event.origin,
                        event.seq});
        insert.step();
        words.insert(event.word);
    }
    // Asks the whole table, not just the new events, so an old event that arrives late does not
    // undo a newer change. With a removal here at time 200 and a merged addition at 100, the word
    // stays removed. Equal times are settled by origin and seq, which gives the same answer
    // whatever order the events arrived in.
    sql::Statement latest(db, QStringLiteral("select added from book_changes where word = ? "
                                             "order by at desc, origin desc, seq desc limit 1"));
    sql::Statement pending(db, QStringLiteral("insert or replace into sync_pending values (?, ?)"));
    for (const QString& word : std::as_const(words)) {
        latest.reset();
        latest.bind(1, word);
        latest.step();
        pending.reset();
        // One row per word: a newer outcome replaces one the own book has not followed yet.
        pending.bindAll({word, latest.int64(0)});
        pending.step();
    }
}

// The level events of other computers: the lines from the earliest of them on are rewritten in
// replay order, the levels of the words they touch replayed through them (an answer moves the level
// it finds, a menu command sets its own), and those words' schedules replayed.
void mergeLevels(sql::Database& db, std::vector<SyncEvent> fresh) {
    // `fresh` must not be empty; once sorted, its front is the earliest new event, and the cut is
    // taken from that event's time.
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
    // The tail holds the lines of every word, not just the touched ones, since all of it is
    // deleted and inserted again below.
    lines.insert(lines.end(), fresh.cbegin(), fresh.cend());
    std::stable_sort(lines.begin(), lines.end(), replaysBefore);

    QSet<QString> touched;
    for (const SyncEvent& event : fresh)
        touched.insert(event.word);
    // Each touched word's changes before the cut (for its level there and its schedule).
    std::vector<LevelChange> history;
    // The level each touched word has reached so far in the replay. Rows before the cut come in
    // rowid order, so the last one for a word wins.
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
    // Each line of a touched word starts from the level the previous one left. If a word stood at
    // 2 and a menu command recorded a move from 0 to 5, the line becomes 2 to 5, and the next
    // answer is worked out from 5.
    for (SyncEvent& line : lines) {
        if (!touched.contains(line.word))
            continue;
        // A word with no earlier line has no level to carry on from, so the replay starts at the
        // level its first event recorded.
        auto current = level.find(line.word);
        if (current == level.end())
            current = level.insert(line.word, line.levelBefore);
        line.levelBefore = *current;
        // A menu command keeps its recorded target; an answer's result is computed again, because
        // the level it started from may have changed.
        if (line.source != MenuSource)
            line.levelAfter = levelAfterAnswer(line.levelBefore, answerOf(line));
        *current = line.levelAfter;
        history.push_back(levelChangeOf(line));
    }

    // The old rows must go before the insert: they carry the same ids, which the unique index on
    // (origin, seq) would refuse. SQLite then numbers the new rows after the highest one left, so
    // rowid order is again replay order, which the readers sorting by rowid rely on.
    sql::Statement remove(db, QStringLiteral("delete from answers where rowid > ?"));
    remove.bind(1, cut);
    remove.step();
    sql::Statement insert(
        db, QStringLiteral("insert into answers (%1) values (?, ?, ?, ?, ?, ?, ?, ?, ?)").arg(LevelColumns));
    for (const SyncEvent& line : lines)
        insertLevelEvent(insert, line);

    // `history` holds touched words alone, with their changes from before the cut as well, so each
    // schedule is replayed from the word's first line and those of other words are not written.
    const Schedule replayed = replaySchedule(history, memoryModelOf(db));
    sql::Statement write(db, WriteScheduled);
    for (auto it = replayed.cbegin(); it != replayed.cend(); ++it)
        writeScheduled(write, it.key(), it.value());

    // An earlier merge may still be waiting for its catch-up, so the lower line is kept: 40
    // pending and a cut of 25 leave 25, while 10 pending stays 10.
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

// Only the id changes; the sequence counter and the sent mark stay. Events already recorded keep
// their old origin, so unsentEvents, which selects by the current id, no longer returns them, and
// merge recognises them by their stored ids.
void ProgressLog::takeNewInstallId() {
    try {
        setState(writer(), InstallIdKey, newInstallId());
    } catch (const StoreError& error) {
        throw fileFailure(SyncFailure, m_path, error);
    }
}

void ProgressLog::recordOwnBook(const QStringList& words, bool added, const QDateTime& at) {
    if (words.isEmpty())
        return;
    try {
        sql::Database& db = writer();
        // The events, the pending rows and the next sequence number are committed together, so a
        // failure part way does not leave an event without its pending row.
        Transaction transaction(db);
        EventIds ids(db);
        sql::Statement insert(db, QStringLiteral("insert into book_changes values (?, ?, ?, ?, ?)"));
        sql::Statement pending(db, QStringLiteral("insert or replace into sync_pending values (?, ?)"));
        for (const QString& word : words) {
            insert.reset();
            insert.bindAll({at.toMSecsSinceEpoch(), word, added ? 1 : 0, ids.origin(), ids.take()});
            insert.step();
            pending.reset();
            pending.bindAll({word, added ? 1 : 0});
            pending.step();
        }
        // Without this the next caller would be handed the same numbers again and collide with the
        // primary key (origin, seq).
        ids.save();
        transaction.commit();
    } catch (const StoreError& error) {
        throw fileFailure(SyncFailure, m_path, error);
    }
}

bool ProgressLog::ownBookSeeded() {
    try {
        // The presence of the key is the mark; its value is not looked at.
        return !stateValue(writer(), OwnBookSeededKey).isNull();
    } catch (const StoreError& error) {
        throw fileFailure(SyncFailure, m_path, error);
    }
}

void ProgressLog::seedOwnBook(const QStringList& words, const QDateTime& at) {
    try {
        sql::Database& db = writer();
        Transaction transaction(db);
        // Checked again inside the transaction, so a repeated call records nothing.
        if (!stateValue(db, OwnBookSeededKey).isNull())
            return;
        // A word the book's recorded changes know already is left to them.
        sql::Statement known(db, QStringLiteral("select 1 from book_changes where word = ?"));
        sql::Statement insert(db, QStringLiteral("insert into book_changes values (?, ?, 1, ?, ?)"));
        EventIds ids(db);
        for (const QString& word : words) {
            known.reset();
            known.bind(1, word);
            // The lookup also sees rows inserted earlier in this loop, so a word listed twice is
            // recorded once. No sync_pending rows are written here, unlike in recordOwnBook.
            if (known.step())
                continue;
            insert.reset();
            insert.bindAll({at.toMSecsSinceEpoch(), word, ids.origin(), ids.take()});
            insert.step();
        }
        ids.save();
        // Set in the same transaction as the words: if one of them fails, the mark is not
        // committed either and seeding can be tried again.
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
        // Three tables in one result, each row laid out like LevelColumns plus a tenth column that
        // tells its kind: 0 for an answer, 1 for a book change, 2 for parameters. All three draw
        // their numbers from the one counter in EventIds, so ordering by seq restores the order in
        // which the events were recorded.
        sql::Statement rows(db,
                            QStringLiteral("select %1, 0 from answers where origin = ?1 and seq > ?2 "
                                           "union all select at, word, null, null, added, null, null, "
                                           "origin, seq, 1 from book_changes where origin = ?1 and seq > ?2 "
                                           "union all select at, model, null, null, 0, weights, null, "
                                           "origin, seq, 2 from parameters where origin = ?1 and seq > ?2 "
                                           "order by seq limit ?3")
                                .arg(LevelColumns));
        // Sequence numbers start at 1, so 0 selects everything when nothing has been marked as
        // sent.
        rows.bindAll({stateValue(db, InstallIdKey), sent.isNull() ? 0 : sent.toLongLong(), limit});
        while (rows.step()) {
            SyncEvent event = levelEvent(rows);
            if (rows.int64(9) == 1) {
                // The query carries `added` in the place of `known`; once it has decided the kind,
                // the borrowed field is cleared.
                event.kind = event.known ? SyncEvent::Kind::OwnBookAdd : SyncEvent::Kind::OwnBookRemove;
                event.known = false;
                event.source.clear();
            } else if (rows.int64(9) == 2) {
                event.kind = SyncEvent::Kind::Parameters;
                // The weights travel in the place of `source`, and the model's name stays in
                // `word`. The exchange leaves `source` empty.
                event.weights = std::exchange(event.source, {});
            }
            // Parameters go in a segment of their own: a computer that cannot read them then loses
            // no answer with them.
            const bool parameters = event.kind == SyncEvent::Kind::Parameters;
            // With answers 5 and 6, parameters 7 and answer 8, the first call returns 5 and 6, the
            // call after markSent(6) returns 7 alone, and the one after markSent(7) returns 8. A
            // result shorter than `limit` therefore does not mean that nothing is left.
            if (!events.empty() && (parameters || events.front().kind == SyncEvent::Kind::Parameters))
                break;
            events.push_back(std::move(event));
        }
    } catch (const StoreError& error) {
        throw fileFailure(SyncFailure, m_path, error);
    }
    return events;
}

// Stores `seq` as given, without comparing it with the earlier mark; unsentEvents then starts just
// above it. It should be the highest number of a batch that has been delivered.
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

// Sorts the events it does not hold yet by kind, applies each kind, and records the files, all in
// one transaction. Merging the same events again changes nothing and returns 0.
int ProgressLog::merge(const std::vector<SyncEvent>& events, const std::vector<SegmentFile>& files) {
    try {
        sql::Database& db = writer();
        Transaction transaction(db);
        const QString ours = stateValue(db, InstallIdKey).toString();
        sql::Statement heldLine(db, QStringLiteral("select 1 from answers where origin = ? and seq = ?"));
        sql::Statement heldBookChange(
            db, QStringLiteral("select 1 from book_changes where origin = ? and seq = ?"));
        sql::Statement heldParameters(db, QStringLiteral("select 1 from parameters where origin = ? and seq = ?"));
        QSet<std::pair<QString, qint64>> seen;
        std::vector<SyncEvent> levels;
        std::vector<SyncEvent> book;
        std::vector<SyncEvent> parameters;
        for (const SyncEvent& event : events) {
            // The lookups below cannot find a repeat within `events`, since nothing is inserted
            // until the loop is over; `seen` catches those.
            if (event.origin == ours || seen.contains({event.origin, event.seq}))
                continue;
            seen.insert({event.origin, event.seq});
            bool held = false;
            // An id is unique over all three tables, so each is asked whatever the event's kind.
            // Once one has it, the remaining lookups are not run.
            for (sql::Statement* lookup : {&heldLine, &heldBookChange, &heldParameters}) {
                lookup->reset();
                lookup->bindAll({event.origin, event.seq});
                held = held || lookup->step();
            }
            if (!held) {
                (event.kind == SyncEvent::Kind::Level        ? levels
                 : event.kind == SyncEvent::Kind::Parameters ? parameters
                                                             : book)
                    .push_back(event);
            }
        }
        if (!book.empty())
            mergeOwnBook(db, book);
        // New parameters first: the answers merged after them are replayed with the latest.
        if (!parameters.empty())
            mergeParameters(db, parameters);
        if (!levels.empty())
            mergeLevels(db, levels);
        // Recorded with the events they brought: after a failure neither is kept, and knownFiles
        // does not report a file whose events are missing. A name already recorded is ignored.
        sql::Statement record(db, QStringLiteral("insert or ignore into sync_files values (?, ?)"));
        for (const SegmentFile& file : files) {
            record.reset();
            record.bindAll({file.origin, file.name});
            record.step();
        }
        transaction.commit();
        return int(levels.size() + book.size() + parameters.size());
    } catch (const StoreError& error) {
        throw fileFailure(QStringLiteral("无法合并其他电脑的学习记录"), m_path, error);
    }
}

ProgressLog::CatchUp ProgressLog::pendingCatchUp() const {
    CatchUp pending;
    readWith(SyncFailure, [&](sql::Database& db) {
        // A history file that does not have the sync tables yet has nothing to catch up with, and
        // the result stays empty.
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
        // Likewise a word is cleared only while its pending outcome is the one the caller applied;
        // one added then and removed since stays pending.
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

} // namespace kzw
