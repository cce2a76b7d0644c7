// The history's memory-model parameters: the learner's own, fitted to their answers on one of
// their computers and shared like an answer. The latest in replay order is the schedule's model;
// a new latest one replays every word's schedule with it.
#include "vocabulary/progresslog.h"

#include "vocabulary/historytables.h"
#include "vocabulary/sqlite.h"
#include "vocabulary/storeerror.h"

namespace kzw {

using namespace history;

namespace history {

namespace {

// The latest parameters' text, or empty when the history holds none.
QString latestWeights(sql::Database& db) {
    if (columnsOf(db, QStringLiteral("parameters")).isEmpty())
        return {};
    sql::Statement latest(db, QStringLiteral("select weights from parameters where model = ? "
                                             "order by at desc, origin desc, seq desc limit 1"));
    latest.bind(1, ModelName);
    return latest.step() ? latest.value(0).toString() : QString();
}

} // namespace

fsrs::Scheduler memoryModelOf(sql::Database& db) {
    const std::optional<fsrs::Weights> w = weightsFrom(latestWeights(db));
    return w ? memoryModelWith(*w) : memoryModel();
}

void replayWholeSchedule(sql::Database& db) {
    const Schedule replayed = replaySchedule(readHistory(db, QStringLiteral("order by rowid"), Qt::UTC), memoryModelOf(db));
    db.exec(QStringLiteral("delete from schedule"));
    sql::Statement write(db, WriteScheduled);
    for (auto it = replayed.cbegin(); it != replayed.cend(); ++it)
        writeScheduled(write, it.key(), it.value());
}

void mergeParameters(sql::Database& db, const std::vector<SyncEvent>& fresh) {
    const QString before = latestWeights(db);
    sql::Statement insert(db, QStringLiteral("insert or ignore into parameters values (?, ?, ?, ?, ?)"));
    for (const SyncEvent& event : fresh) {
        insert.reset();
        insert.bindAll({event.at, event.word, event.weights, event.origin, event.seq});
        insert.step();
    }
    if (latestWeights(db) != before)
        replayWholeSchedule(db);
}

} // namespace history

void ProgressLog::recordParameters(const fsrs::Weights& w, const QDateTime& at) {
    try {
        sql::Database& db = writer();
        Transaction transaction(db);
        EventIds ids(db);
        sql::Statement insert(db, QStringLiteral("insert into parameters values (?, ?, ?, ?, ?)"));
        insert.bindAll({at.toMSecsSinceEpoch(), ModelName, weightsText(w), ids.origin(), ids.take()});
        insert.step();
        ids.save();
        replayWholeSchedule(db);
        transaction.commit();
    } catch (const StoreError& error) {
        throw fileFailure(QStringLiteral("无法保存记忆参数"), m_path, error);
    }
}

fsrs::Weights ProgressLog::memoryParameters() const {
    fsrs::Weights w = fsrs::defaultWeights();
    readWith(QStringLiteral("无法读取记忆参数"), [&](sql::Database& db) {
        if (const std::optional<fsrs::Weights> latest = weightsFrom(latestWeights(db)))
            w = *latest;
    });
    return w;
}

} // namespace kzw
