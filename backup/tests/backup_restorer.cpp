// Restores a backup into a learner's folders, staged and finished as the program does it across a
// restart, and waits to be killed; says "start" first. For the kill harness of the backup tests.
#include "backup/manifest.h"
#include "backup/restore.h"
#include "backupfixture.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc != 4)
        return 2;
    const QString root = QFileInfo(QString::fromLocal8Bit(argv[2])).absolutePath();
    kzw::test::Learner learner(root, kzw::test::Learner::Existing);
    const std::optional<kzw::backup::BackupInfo> backup =
        kzw::backup::readManifest(QString::fromLocal8Bit(argv[3]));
    if (!backup)
        return 3;
    learner.open();
    const std::vector<kzw::backup::LearnerFile> files = learner.files();
    learner.close();
    std::printf("start\n");
    std::fflush(stdout);
    kzw::backup::stageRestore(*backup, files, learner.folder());
    kzw::backup::finishRestore(learner.folder());
    for (;;)
        QThread::sleep(1);
}
