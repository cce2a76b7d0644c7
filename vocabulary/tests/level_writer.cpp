// Writes levels into a vocabulary folder row after row, forever, through the session's level write
// (without a history), printing "<row> <value>" after each write has returned (-1 for a null).
// Every write stores a value the row has never held before, so a lost write shows as an older value.
// Tests kill it at random moments.
#include "vocabulary/vocabularysession.h"

#include <QCoreApplication>
#include <QVariant>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    kzw::VocabularySession session(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    session.open();
    for (int i = 0;; ++i) {
        const int row = i % session.list().rowCount();
        const int value = i % 7 == 6 ? -1 : i + 1;
        session.levels().setLevel(session.list().rowIdAt(row), value < 0 ? QVariant() : QVariant(value),
                         QDateTime::currentDateTime());
        std::printf("%d %d\n", row, value);
        std::fflush(stdout);
    }
}
