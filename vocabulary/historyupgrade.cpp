// The history file's older layouts: which form a file at the history's path has, and how a form
// this program wrote before is brought to the current one.
#include "vocabulary/historytables.h"

#include "vocabulary/syncevent.h"

#include <QSet>

namespace kzw::history {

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
    QStringLiteral("create unique index if not exists answers_event on answers(origin, seq)"),
    // The memory model's parameters fitted to the learner's answers, on any of their computers.
    QStringLiteral("create table if not exists parameters(at integer not null, model text not null, "
                   "weights text not null, origin text not null, seq integer not null, "
                   "primary key(origin, seq))")};
// Each answered word's memory state, always the replay of the review answers above. A history
// whose user_version is below ScheduleVersion has not been replayed yet.
const QString ScheduleTable = QStringLiteral("create table if not exists schedule("
                                             "word text primary key, state integer not null, "
                                             "step integer not null, stability real not null, "
                                             "difficulty real not null, due integer not null, "
                                             "last_review integer not null, reps integer not null, "
                                             "lapses integer not null, scheduled_days integer not null, "
                                             "elapsed_days integer not null, first_answer integer not null)");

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

} // namespace

int userVersion(sql::Database& db) {
    sql::Statement version(db, QStringLiteral("pragma user_version"));
    return version.step() ? int(version.int64(0)) : 0;
}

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
                             QStringLiteral("sync_files"), QStringLiteral("sync_pending"),
                             QStringLiteral("parameters")};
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
    const Schedule replayed = replaySchedule(readHistory(db), memoryModelOf(db));
    sql::Statement write(db, WriteScheduled);
    for (auto it = replayed.cbegin(); it != replayed.cend(); ++it)
        writeScheduled(write, it.key(), it.value());
    db.exec(QStringLiteral("pragma user_version = %1").arg(ScheduleVersion));
}

} // namespace kzw::history
