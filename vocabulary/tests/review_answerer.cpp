// Answers review cards over a vocabulary folder, round after round, forever, printing
// "<row> <level after> <answers so far>" after each answer has returned (-1 for no level). The
// answers follow a fixed pattern that keeps every level moving. Tests kill it at random moments.
#include "vocabulary/progresslog.h"
#include "vocabulary/review.h"
#include "vocabulary/vocabularysession.h"
#include "vocabulary/wordquery.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc < 4)
        return 2;
    kzw::VocabularySession session(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    session.open();
    kzw::ProgressLog log(QString::fromLocal8Bit(argv[3]));
    for (long long answered = 0;;) {
        const std::vector<int> rows = kzw::reviewOrder(session.rowCount(), false);
        kzw::ReviewRound round(session, &log, rows);
        while (!round.isFinished()) {
            const int row = rows[round.position()];
            const auto answer = answered % 3 == 0 ? kzw::Answer::NotKnown : kzw::Answer::Known;
            round.reveal();
            round.answer(answer);
            ++answered;
            const QVariant after = session.wordQuery().valueAt(row, QStringLiteral("color")).value;
            std::printf("%d %lld %lld\n", row, after.isNull() ? -1LL : after.toLongLong(), answered);
            std::fflush(stdout);
        }
    }
}
