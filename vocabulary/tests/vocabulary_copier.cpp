// Finds the learner's vocabulary for a program folder and a data folder, making the learner's copy
// when it is needed; prints "copying" before and "done" after. Tests kill it at random moments.
#include "vocabulary/storelocation.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    std::printf("copying\n");
    std::fflush(stdout);
    kzw::learnerVocabulary(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    std::printf("done\n");
    std::fflush(stdout);
    return 0;
}
