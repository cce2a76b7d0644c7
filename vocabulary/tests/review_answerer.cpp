// Changes levels over a vocabulary folder forever, the way the program does, printing
// "<row> <level after> <changes so far>" after each change has returned (-1 for no level).
//   review: answers review cards round after round with every grade, in a fixed pattern that keeps
//           every level and every word's schedule moving;
//   menu:   sets levels row after row through the list menu's command, each a level the row lacks.
// Tests kill it at random moments.
#include "vocabulary/levels.h"
#include "vocabulary/progresslog.h"
#include "vocabulary/review.h"
#include "vocabulary/vocabularysession.h"
#include "vocabulary/wordquery.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

void report(kzw::VocabularySession& session, int row, long long changes) {
    const QVariant after = session.wordQuery().valueAt(row, QStringLiteral("color")).value;
    std::printf("%d %lld %lld\n", row, after.isNull() ? -1LL : after.toLongLong(), changes);
    std::fflush(stdout);
}

[[noreturn]] void answerRounds(kzw::VocabularySession& session, kzw::ProgressLog& log) {
    for (long long answered = 0;;) {
        const std::vector<int> rows = kzw::reviewOrder(session.rowCount(), false);
        kzw::ReviewRound round(session, &log, rows);
        while (!round.isFinished()) {
            const int row = rows[round.position()];
            round.reveal();
            const kzw::Answer grades[] = {kzw::Answer::NotKnown, kzw::Answer::Known, kzw::Answer::Hard,
                                          kzw::Answer::Known, kzw::Answer::Easy};
            round.answer(grades[answered % 5]);
            report(session, row, ++answered);
        }
    }
}

[[noreturn]] void commandLevels(kzw::VocabularySession& session, kzw::ProgressLog& log) {
    const QVariant cycle[] = {kzw::level::One, kzw::level::Two, kzw::level::Three, QVariant()};
    for (long long changed = 0;; ++changed) {
        const int row = int(changed % session.rowCount());
        session.wordQuery().setCurrentRow(row);
        const QVariant before = session.wordQuery().value(QStringLiteral("color")).value;
        int next = int(changed % 4);
        while (kzw::sameLevel(cycle[next], before))
            next = (next + 1) % 4;
        kzw::setLevelByCommand(session, &log, cycle[next], QDateTime::currentDateTime());
        report(session, row, changed + 1);
    }
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc < 5)
        return 2;
    kzw::VocabularySession session(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    session.open();
    kzw::ProgressLog log(QString::fromLocal8Bit(argv[3]));
    if (qstrcmp(argv[4], "menu") == 0)
        commandLevels(session, log);
    answerRounds(session, log);
}
