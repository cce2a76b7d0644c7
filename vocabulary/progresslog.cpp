#include "vocabulary/progresslog.h"

#include "vocabulary/sqlite.h"
#include "vocabulary/storeerror.h"
#include "vocabulary/wordstatements.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <map>

namespace kzw {

namespace {

// One row per level change. Histories written before menu commands were recorded lack `source`:
// it is added to them with its default, so every older row reads as a review answer.
const QString Schema = QStringLiteral("create table if not exists answers("
                                      "at integer not null, " // milliseconds since 1970, UTC
                                      "word text not null, "
                                      "level_before integer, level_after integer, "
                                      "known integer not null, "
                                      "source text not null default 'review')");
const QString SourceColumn = QStringLiteral("alter table answers add column source text not null default 'review'");
const QString MenuSource = QStringLiteral("menu");
const QString ReviewSource = QStringLiteral("review");

bool hasSourceColumn(sql::Database& db) {
    sql::Statement columns(db, QStringLiteral("pragma table_info(answers)"));
    while (columns.step()) {
        if (columns.value(1).toString() == QLatin1String("source"))
            return true;
    }
    return false;
}

QVariant levelValue(const sql::Statement& row, int column) {
    return row.isNull(column) ? QVariant() : QVariant(int(row.int64(column)));
}

LevelCounts atLeastZero(const LevelCounts& counts) {
    return {std::max(counts.one, 0), std::max(counts.two, 0), std::max(counts.three, 0)};
}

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

QString ProgressLog::defaultPath() {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(data).filePath(QStringLiteral("kzw/progress.db"));
}

void ProgressLog::append(const LevelChange& answer) {
    const bool fresh = !QFileInfo::exists(m_path);
    if (fresh && !QDir().mkpath(QFileInfo(m_path).absolutePath()))
        throw StoreError(QStringLiteral("无法创建复习记录的文件夹 %1").arg(QFileInfo(m_path).absolutePath()));
    try {
        sql::Database db(m_path, sql::Database::Mode::Create);
        if (fresh)
            QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
        db.exec(Schema);
        if (!hasSourceColumn(db))
            db.exec(SourceColumn);
        sql::Statement insert(
            db, QStringLiteral("insert into answers (at, word, level_before, level_after, known, source) "
                               "values (?, ?, ?, ?, ?, ?)"));
        insert.bindAll({answer.at.toMSecsSinceEpoch(), answer.word, answer.before, answer.after,
                        answer.answer == Answer::Known ? 1 : 0,
                        answer.source == LevelSource::Menu ? MenuSource : ReviewSource});
        insert.step();
    } catch (const StoreError& error) {
        throw StoreError(QStringLiteral("无法记录复习进度：%1").arg(error.message()));
    }
}

std::vector<LevelChange> ProgressLog::history() const {
    std::vector<LevelChange> answers;
    if (!QFileInfo(m_path).isFile())
        return answers;
    try {
        sql::Database db(m_path, sql::Database::Mode::OpenExisting);
        // Reading never adds the column: an older history reads as review answers.
        const QString source = hasSourceColumn(db) ? QStringLiteral("source") : QStringLiteral("'review'");
        sql::Statement rows(db, QStringLiteral("select at, word, level_before, level_after, known, %1 "
                                               "from answers order by rowid")
                                    .arg(source));
        while (rows.step()) {
            answers.push_back({QDateTime::fromMSecsSinceEpoch(rows.int64(0)), rows.value(1).toString(),
                               levelValue(rows, 2), levelValue(rows, 3),
                               rows.int64(4) ? Answer::Known : Answer::NotKnown,
                               rows.value(5).toString() == MenuSource ? LevelSource::Menu : LevelSource::Review});
        }
    } catch (const StoreError& error) {
        throw StoreError(QStringLiteral("无法读取复习记录：%1").arg(error.message()));
    }
    return answers;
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
                ++((*it)->answer == Answer::Known ? day.known : day.notKnown);
            running.add(levelNumber((*it)->after), -1);
            running.add(levelNumber((*it)->before), +1);
        }
    }
    return days;
}

} // namespace kzw
