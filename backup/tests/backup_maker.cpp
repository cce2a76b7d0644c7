// Makes backups of a learner's folders one after another, each after one more answer, until it is
// killed; says "open" once the stores are open. For the kill harness of the backup tests.
#include "backup/backupfolder.h"
#include "backupfixture.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const QString root = QFileInfo(QString::fromLocal8Bit(argv[2])).absolutePath();
    kzw::test::Learner learner(root, kzw::test::Learner::Existing);
    learner.open();
    std::printf("open\n");
    std::fflush(stdout);
    const QDateTime first(QDate(2026, 12, 1), QTime(12, 0));
    for (int minute = 0;; minute = (minute + 1) % 60) {
        learner.answer(3, minute);
        const std::vector<kzw::backup::BackupInfo> made = kzw::backup::listBackups(learner.folder());
        // A day of its own for each: the retention keeps every one of the last 30.
        learner.backUp(kzw::backup::Kind::Daily, made.empty() ? first : made.front().made.addDays(1));
    }
}
