// Installs two program files over each other, forever, so tests can kill it mid-installation:
// install_probe <program> <first> <second>
#include "update/installer.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc < 4)
        return 2;
    const QString program = QString::fromLocal8Bit(argv[1]);
    const QString sources[2] = {QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3])};
    for (long round = 0;; ++round) {
        const QString download = program + QStringLiteral(".download");
        QFile::remove(download);
        if (!QFile::copy(sources[round % 2], download))
            return 3;
        const QString failure = kzw::update::installUpdate(download, program);
        if (!failure.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(failure));
            return 4;
        }
        std::printf("%ld\n", round);
        std::fflush(stdout);
    }
}
