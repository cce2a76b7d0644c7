// Changes levels over a vocabulary folder forever, the way the program does, printing
// "<row> <level after> <changes so far>" after each change has returned (-1 for no level).
//   review:  answers every word in list order, round after round, with every grade in a fixed
//            pattern that keeps every level and every word's schedule moving;
//   menu:    sets levels row after row through the list menu's command, each a level the row lacks;
//   between: sets levels like menu (every change moves a level), but stops for a while between each
//            change's line in the history and its level, printing "between" there, so that a kill
//            lands in the gap.
// Tests kill it at random moments.
#include "vocabulary/levels.h"
#include "vocabulary/progresslog.h"
#include "vocabulary/vocabularysession.h"
#include "vocabulary/wordquery.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

namespace {

void report(kzw::VocabularySession& session, int row, long long changes) {
    const QVariant after = session.list().query().valueAt(row, QStringLiteral("color")).value;
    std::printf("%d %lld %lld\n", row, after.isNull() ? -1LL : after.toLongLong(), changes);
    std::fflush(stdout);
}

[[noreturn]] void answerRounds(kzw::VocabularySession& session) {
    const kzw::Answer grades[] = {kzw::Answer::NotKnown, kzw::Answer::Known, kzw::Answer::Hard,
                                  kzw::Answer::Known, kzw::Answer::Easy};
    // Each run goes on with the word after the last one answered, so that every word is reached
    // however early the runs are killed.
    const qint64 before = session.history()->lastLine();
    for (long long answered = 0;;) {
        const int row = int((before + answered) % session.list().rowCount());
        session.levels().answer(session.list().rowIdAt(row), grades[answered % 5], QDateTime::currentDateTime());
        report(session, row, ++answered);
    }
}

[[noreturn]] void commandLevels(kzw::VocabularySession& session) {
    const QVariant cycle[] = {kzw::level::One, kzw::level::Two, kzw::level::Three, QVariant()};
    for (long long changed = 0;; ++changed) {
        const int row = int(changed % session.list().rowCount());
        const QVariant before = session.list().query().valueAt(row, QStringLiteral("color")).value;
        int next = int(changed % 4);
        while (kzw::sameLevel(cycle[next], before))
            next = (next + 1) % 4;
        session.levels().setLevel(session.list().rowIdAt(row), cycle[next], QDateTime::currentDateTime());
        report(session, row, changed + 1);
    }
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc < 5)
        return 2;
    kzw::VocabularySession session(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    session.setHistoryPath(QString::fromLocal8Bit(argv[3]));
    session.open();
    if (qstrcmp(argv[4], "between") == 0) {
        session.levels().setBetweenWrites([] {
            std::puts("between");
            std::fflush(stdout);
            QThread::msleep(200);
        });
    }
    if (qstrcmp(argv[4], "menu") == 0 || qstrcmp(argv[4], "between") == 0)
        commandLevels(session);
    answerRounds(session);
}
