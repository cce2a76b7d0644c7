#pragma once

// The history file's tables as ProgressLog's sources share them (progresslog.cpp: the lines and the
// schedule; historyevents.cpp: the sync's events and merge; historyupgrade.cpp: the older layouts).
// Not for use outside ProgressLog.

#include "vocabulary/levelchange.h"
#include "vocabulary/sqlite.h"
#include "vocabulary/storeerror.h"
#include "vocabulary/syncevent.h"
#include "vocabulary/wordschedule.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <vector>

namespace kzw::history {

// A line's source.
inline const QString MenuSource = QStringLiteral("menu");
inline const QString ReviewSource = QStringLiteral("review");
// The keys of `sync_state`: this computer's install id, its next sequence number, the last one on
// the server, the line from which the books' levels must catch up with a merge, and whether the own
// book's older words were recorded.
inline const QString InstallIdKey = QStringLiteral("install_id");
inline const QString NextSeqKey = QStringLiteral("next_seq");
inline const QString SentSeqKey = QStringLiteral("sent_seq");
inline const QString CatchUpKey = QStringLiteral("catch_up_from");
inline const QString OwnBookSeededKey = QStringLiteral("own_book_seeded");

inline const QString WriteScheduled =
    QStringLiteral("insert or replace into schedule values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

// The schedule table's version (`user_version`): a file below it has not been replayed yet.
inline constexpr int ScheduleVersion = 1;

// What a file at the history's path holds.
enum class Layout {
    Empty,   // no table at all (a file of zero bytes, or a fresh one): a history not yet written
    History, // the answers, with or without the schedule, in a form this program wrote
    Foreign  // anything else: not ours to read or change
};
Layout layoutOf(sql::Database& db);
int userVersion(sql::Database& db);
// Brings a history file to the current form inside the caller's transaction: the tables, the
// columns, the events' ids, and the schedule replayed from the answers when it was never built.
void upgrade(sql::Database& db);

QStringList columnsOf(sql::Database& db, const QString& table = QStringLiteral("answers"));
// The changes in the order made, or as `order` says ("order by …", with a limit if wanted), their
// times in local time or, for a replay that needs only the instant, in UTC (much cheaper to make).
std::vector<LevelChange> readHistory(sql::Database& db,
                                     const QString& order = QStringLiteral("order by rowid"),
                                     Qt::TimeSpec times = Qt::LocalTime);
// `write`: a statement of WriteScheduled.
void writeScheduled(sql::Statement& write, const QString& word, const ScheduledWord& scheduled);
QVariant stateValue(sql::Database& db, const QString& key);
void setState(sql::Database& db, const QString& key, const QVariant& value);

// The memory model the history schedules with: the latest parameters event in replay order (time,
// install id, sequence), or the defaults when there is none (or no table for them yet).
fsrs::Scheduler memoryModelOf(sql::Database& db);
// Every word's schedule replayed anew from the answers with the history's model.
void replayWholeSchedule(sql::Database& db);
// Takes in other computers' parameters events (ones not held yet); when they change the latest,
// every schedule is replayed with it.
void mergeParameters(sql::Database& db, const std::vector<SyncEvent>& fresh);

using sql::Transaction;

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

} // namespace kzw::history
