// Today's queue over a vocabulary with a learner's schedule, next to a bare SQLite scan of the same
// two tables (the words and the schedule) in the same run.
// Usage: kzw_bench_schedule <data folder> <scheduled words>
#include "benchutil.h"
#include "learning/todayqueue.h"
#include "vocabulary/progresslog.h"
#include "vocabulary/vocabularysession.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <functional>
#include <stdexcept>

using namespace kzw;

namespace {

constexpr qint64 Day = 86'400'000;

// Every row of a statement, each column read as text, as a bare reader would.
int scan(const QString& path, const char* sql, const std::function<void(sqlite3_stmt*)>& row = {}) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        throw std::runtime_error("open");
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    int rows = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int i = 0; i < sqlite3_column_count(stmt); ++i)
            sqlite3_column_text(stmt, i);
        if (row)
            row(stmt);
        ++rows;
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

// A history in which `states` words spread over the vocabulary were learnt over the last 90 days:
// answered until their next due time lies after `now`, so a few are due today, as for a learner
// who keeps up. Written through the history's own write, in one transaction.
void writeHistory(const QString& path, const QString& vocabulary, int states, qint64 now) {
    std::vector<QString> words;
    scan(vocabulary, "select word from word where word is not null order by rowid", [&](sqlite3_stmt* stmt) {
        words.push_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))));
    });
    const int step = std::max(1, int(words.size()) / std::max(states, 1));
    std::vector<LevelChange> answers;
    QRandomGenerator random(7);
    int written = 0;
    for (size_t i = 0; i < words.size() && written < states; i += size_t(step), ++written) {
        qint64 at = now - Day - qint64(random.bounded(89.0) * Day); // none first answered today
        ScheduledWord scheduled = scheduleAnswer(nullptr, at, Answer::Known);
        answers.push_back({QDateTime::fromMSecsSinceEpoch(at), words[i], {}, {}, Answer::Known});
        while (scheduled.card.due <= now - Day / 2) {
            at = scheduled.card.due + qint64(random.bounded(Day / 4));
            scheduled = scheduleAnswer(&scheduled, at, Answer::Known);
            answers.push_back({QDateTime::fromMSecsSinceEpoch(at), words[i], {}, {}, Answer::Known});
        }
    }
    ProgressLog(path).append(answers);
}

// A bare program's answer: the same line and its schedule row, inserted in one transaction through
// statements it prepared once.
class BareAnswers {
public:
    explicit BareAnswers(const QString& path) {
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            throw std::runtime_error("open");
        prepare("insert into answers (at, word, level_before, level_after, known, source, grade) "
                "values (?, ?, null, 255, 0, 'review', 1)",
                &m_line);
        prepare("insert or replace into schedule values (?, 1, 0, 2.5, 6.0, ?, ?, 1, 0, 0, 0, ?)",
                &m_schedule);
    }
    ~BareAnswers() {
        sqlite3_finalize(m_line);
        sqlite3_finalize(m_schedule);
        sqlite3_close(m_db);
    }
    void answer(const QByteArray& word, qint64 at) {
        exec("begin immediate");
        sqlite3_bind_int64(m_line, 1, at);
        sqlite3_bind_text(m_line, 2, word.constData(), int(word.size()), SQLITE_STATIC);
        step(m_line);
        sqlite3_bind_text(m_schedule, 1, word.constData(), int(word.size()), SQLITE_STATIC);
        sqlite3_bind_int64(m_schedule, 2, at + Day);
        sqlite3_bind_int64(m_schedule, 3, at);
        sqlite3_bind_int64(m_schedule, 4, at);
        step(m_schedule);
        exec("commit");
    }

private:
    void prepare(const char* sql, sqlite3_stmt** stmt) {
        if (sqlite3_prepare_v2(m_db, sql, -1, stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_db));
    }
    void step(sqlite3_stmt* stmt) {
        if (sqlite3_step(stmt) != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(m_db));
        sqlite3_reset(stmt);
    }
    void exec(const char* sql) {
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_db));
    }
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_line = nullptr;
    sqlite3_stmt* m_schedule = nullptr;
};

// One answer of a round with today's count following it: through the session's level write (the
// line with the word's new schedule, then the level) and TodayCount, next to the bare program's
// insert of the same line and schedule row, on copies of the same files, in alternating turns.
void answerBench(const QString& folder, const QString& home, const QString& history, const QDateTime& now) {
    const QString ours = QDir(home).filePath(QStringLiteral("ours"));
    const QString bare = QDir(home).filePath(QStringLiteral("bare.db"));
    QDir().mkpath(ours);
    for (const char* name : {"wd.cfg", "xs.cfg"})
        QFile::copy(QDir(folder).filePath(QLatin1String(name)), QDir(ours).filePath(QLatin1String(name)));
    QFile::copy(history, QDir(ours).filePath(QStringLiteral("progress.db")));
    QFile::copy(history, bare);

    VocabularySession session(ours, QStringLiteral(KZW_SETTINGS_PASSWORD));
    session.setHistoryPath(QDir(ours).filePath(QStringLiteral("progress.db")));
    session.open();
    const VocabularyWords words{[&](const QString& word) { return session.list().rowIdOfWord(word); },
                                [&](const auto& visit) { session.list().forEachWord(visit); }};
    TodayCount count(session.history()->schedule(), words, 20, now);
    BareAnswers bareAnswers(bare);
    const int rows = session.list().rowCount();
    int turn = 0;
    qint64 at = now.toMSecsSinceEpoch();
    const auto medians = bench::alternatingMedians(
        41,
        [&] {
            // Every other answer moves the word's level, so both writes are measured.
            const LevelWrite written = session.levels().answer(session.list().rowIdAt((turn * 7919) % rows),
                                                      turn % 2 ? Answer::NotKnown : Answer::Easy,
                                                      QDateTime::fromMSecsSinceEpoch(++at));
            count.answered(written.change.word, *written.schedule, written.firstAnswer);
            ++turn;
        },
        [&] { bareAnswers.answer(QByteArray("w") + QByteArray::number(turn), ++at); });
    std::printf("one answer with %d scheduled words (median; goal: at most 1.2x)\n",
                int(session.history()->schedule().size()));
    std::printf("  %-34s %13s %13s %9s\n", "operation", "ours", "bare SQLite", "ratio");
    bench::row("answer and today's count", medians.ours, medians.bare);
    std::printf("  today's count after the answers: %d\n", count.size());
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (app.arguments().size() < 3) {
        std::fprintf(stderr, "usage: kzw_bench_schedule <data folder> <scheduled words>\n");
        return 2;
    }
    const QString folder = app.arguments().at(1);
    const int states = app.arguments().at(2).toInt();
    QTemporaryDir home;
    const QString vocabulary = QDir(folder).filePath(QStringLiteral("wd.cfg"));
    const QDateTime now = QDateTime::currentDateTime();
    const QString history = home.filePath(QStringLiteral("progress.db"));
    writeHistory(history, vocabulary, states, now.toMSecsSinceEpoch());
    // The bare scan first: the program holds its vocabulary for itself once it has opened it.
    int wordRows = 0;
    int stateRows = 0;
    const double bare = bench::medianMs(9, [&] {
        wordRows = scan(vocabulary, "select rowid, word from word");
        stateRows = scan(history, "select * from schedule");
    });

    VocabularySession session(folder, QStringLiteral(KZW_SETTINGS_PASSWORD));
    session.shelf().setLearnerDataFolder(home.filePath(QStringLiteral("data")));
    session.open();
    const VocabularyWords words{[&](const QString& word) { return session.list().rowIdOfWord(word); },
                                [&](const auto& visit) { session.list().forEachWord(visit); }};
    TodayQueue queue;
    const double ours = bench::medianMs(9, [&] { queue = todayQueue(ProgressLog(history).schedule(), words, 20, now); });
    std::printf("today's queue on %d words with %d scheduled (median; goal: at most 2x)\n", wordRows, stateRows);
    std::printf("  %-34s %13s %13s %9s\n", "operation", "ours", "bare SQLite", "ratio");
    bench::row("today's queue", ours, bare);
    std::printf("  the queue: %d due today, %d new\n", int(queue.due.size()), int(queue.fresh.size()));
    answerBench(folder, home.path(), history, now);
    return 0;
}
