// Today's queue over a vocabulary with a learner's schedule, next to a bare SQLite scan of the same
// two tables (the words and the schedule) in the same run.
// Usage: kzw_bench_schedule <data folder> <scheduled words>
#include "benchutil.h"
#include "learning/todayqueue.h"
#include "vocabulary/progresslog.h"
#include "vocabulary/vocabularysession.h"

#include <QCoreApplication>
#include <QDir>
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
    session.setLearnerDataFolder(home.filePath(QStringLiteral("data")));
    session.open();
    const VocabularyWords words{[&](const QString& word) { return session.rowIdOfWord(word); },
                                [&](const auto& visit) { session.forEachWord(visit); }};
    TodayQueue queue;
    const double ours = bench::medianMs(9, [&] { queue = todayQueue(ProgressLog(history).schedule(), words, 20, now); });
    std::printf("today's queue on %d words with %d scheduled (median; goal: at most 2x)\n", wordRows, stateRows);
    std::printf("  %-34s %13s %13s %9s\n", "operation", "ours", "bare SQLite", "ratio");
    bench::row("today's queue", ours, bare);
    std::printf("  the queue: %d due today, %d new\n", int(queue.due.size()), int(queue.fresh.size()));
    return 0;
}
