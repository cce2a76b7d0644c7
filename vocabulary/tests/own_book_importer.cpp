// Kill harness: imports `count` words named "<prefix>-<n>" into the learner's own book in one
// import, slowly, saying "importing" once the import has begun and "done" once it has returned;
// with a history when one is named.
#include "vocabulary/vocabularysession.h"

#include <QCoreApplication>

#include <cstdio>

#include <unistd.h>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc != 6 && argc != 7) {
        std::fprintf(stderr, "usage: kzw_own_book_importer <program folder> <password> <data folder> <prefix> <count> "
                             "[history]\n");
        return 2;
    }
    kzw::VocabularySession session(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    session.shelf().setLearnerDataFolder(QString::fromLocal8Bit(argv[3]));
    if (argc == 7)
        session.setHistoryPath(QString::fromLocal8Bit(argv[6]));
    session.open();
    std::vector<kzw::BookEntry> entries;
    const int count = QByteArray(argv[5]).toInt();
    for (int i = 0; i < count; ++i) {
        const QString word = QString::fromLocal8Bit(argv[4]) + QLatin1Char('-') + QString::number(i);
        entries.push_back({word, QStringLiteral("n. 词"), QStringLiteral("<p>page</p>"), QStringLiteral("W"), {}});
    }
    bool told = false;
    session.ownBook().add(entries, [&] {
        if (!told) {
            std::printf("importing\n");
            std::fflush(stdout);
            told = true;
        }
        ::usleep(100);
    });
    std::printf("done\n");
    std::fflush(stdout);
    return 0;
}
