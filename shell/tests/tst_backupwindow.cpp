// "备份与恢复" from the main window: the day's backup after the start and after a round of a new
// day, the list a screen reader reaches from the application down, "立即备份", and a restore that
// asks, backs up what it replaces, restarts the program, and is in place and told at the next start.
#include "backup/backupfolder.h"
#include "backup/restore.h"
#include "learning/learningcontroller.h"
#include "shell/backupcontroller.h"
#include "shell/backupdialog.h"
#include "shell/mainwindow.h"
#include "testsupport/accessibletree.h"
#include "testsupport/fixtures.h"
#include "testsupport/mainwindowfixture.h"
#include "testsupport/modaldialogs.h"
#include "testsupport/webtestmain.h"
#include "vocabulary/levelwriter.h"
#include "vocabulary/ownbook.h"
#include "vocabulary/progresslog.h"
#include "vocabulary/vocabularysession.h"

#include <QAccessible>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

using namespace kzw;
using namespace kzw::test;

namespace {

// Every name below the top-level window with object name `name`, walked from the application's
// interface through child() alone, as a screen reader reaches it.
QStringList namesInWindow(const QString& name) {
    QAccessibleInterface* application = QAccessible::queryAccessibleInterface(qApp);
    for (int i = 0; application && i < application->childCount(); ++i) {
        QAccessibleInterface* top = application->child(i);
        if (top && top->object() && top->object()->objectName() == name)
            return namesBelow(top) << top->text(QAccessible::Name);
    }
    return {};
}

} // namespace

class TestBackupWindow : public QObject {
    Q_OBJECT
private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        writeStores(m_dir->path(), {word(QStringLiteral("abandon")), word(QStringLiteral("ability")),
                                    word(QStringLiteral("absent"))});
        m_fixture = std::make_unique<MainWindowFixture>(m_dir->path());
        m_now = std::make_shared<QDateTime>(QDateTime(QDate(2026, 12, 1), QTime(9, 0)));
        m_fixture->parts.clock = [now = m_now] { return *now; };
        m_window = &m_fixture->start();
        QVERIFY(m_fixture->show());
    }
    void cleanup() {
        m_fixture.reset();
        m_dir.reset();
    }

    // The first start of a day backs up, a while after the window shows; a round that ends on a new
    // day backs up again, and another round the same day does not.
    void oneBackupADay() {
        const QString folder = controller().folder();
        QTRY_COMPARE_WITH_TIMEOUT(backup::listBackups(folder).size(), size_t(1), 10000);
        QCOMPARE(backup::listBackups(folder).front().kind, backup::Kind::Daily);
        *m_now = m_now->addDays(1);
        emit learning(*m_window).roundRunning(false);
        QTRY_COMPARE(backup::listBackups(folder).size(), size_t(2));
        QTRY_VERIFY(!controller().isRunning());
        emit learning(*m_window).roundRunning(false);
        QTest::qWait(200);
        QVERIFY(!controller().isRunning());
        QCOMPARE(backup::listBackups(folder).size(), size_t(2));
    }

    // The menu opens the list; a screen reader walking down from the application reaches each
    // backup's date, kind and counts; "立即备份" makes the day's newest, which replaces the day's
    // earlier one of its kind.
    void theListReachesAScreenReader() {
        answer(1);
        QVERIFY(backUpNow());
        m_window->findChild<QAction*>("actbackup")->trigger();
        BackupDialog* dialog = controller().dialog();
        QVERIFY(dialog && dialog->isVisible());
        QTRY_VERIFY(!namesInWindow(QStringLiteral("frmbackup")).isEmpty());
        const QStringList names = namesInWindow(QStringLiteral("frmbackup"));
        for (const QString& text : {QStringLiteral("备份与恢复"), QStringLiteral("2026年12月1日 09:00"),
                                    QStringLiteral("手动"), QStringLiteral("1 条"), QStringLiteral("0 词"),
                                    QStringLiteral("立即备份"), QStringLiteral("恢复")})
            QVERIFY2(names.contains(text),
                     qPrintable(text + QStringLiteral(" not in:\n") + names.join(u'\n')));

        *m_now = m_now->addSecs(3600);
        answer(2);
        dialog->findChild<QPushButton*>("btnbackupnow")->click();
        auto* list = dialog->findChild<QTreeWidget*>("lstbackups");
        QTRY_COMPARE(list->topLevelItem(0)->text(0), QStringLiteral("2026年12月1日 10:00"));
        QCOMPARE(list->topLevelItemCount(), 1);
        QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("2026年12月1日 10:00"));
        QCOMPARE(list->topLevelItem(0)->text(2), QStringLiteral("2 条"));
    }

    // A restore asks first, backs up the state it replaces, and restarts; the next start puts the
    // backup in place before anything is read and says what came back. Its own backup undoes it.
    void aRestoreAcrossARestart() {
        answer(1);
        session().ownBook().add(1);
        QVERIFY(backUpNow());
        *m_now = m_now->addSecs(3600);
        answer(2);
        answer(3);
        m_window->findChild<QAction*>("actbackup")->trigger();
        BackupDialog* dialog = controller().dialog();
        auto* list = dialog->findChild<QTreeWidget*>("lstbackups");
        QCOMPARE(list->topLevelItemCount(), 1);
        list->setCurrentItem(list->topLevelItem(0));
        QString question;
        whenModal(
            [&](QWidget* box) {
                question = static_cast<QMessageBox*>(box)->text();
                static_cast<QMessageBox*>(box)->button(QMessageBox::Yes)->click();
            },
            QStringLiteral("msgrestore"));
        dialog->findChild<QPushButton*>("btnrestore")->click();
        QCOMPARE(question, QStringLiteral("恢复到 2026年12月1日 09:00 的备份？"));
        QTRY_COMPARE(*m_fixture->restarts, 1);
        // The state it replaced is a backup of its own now.
        const std::vector<backup::BackupInfo> listed = backup::listBackups(controller().folder());
        QCOMPARE(listed.size(), size_t(2));
        QCOMPARE(listed.front().kind, backup::Kind::BeforeRestore);
        QCOMPARE(listed.front().answers, qint64(3));

        m_fixture->messages->shown.clear();
        m_window = &m_fixture->start(); // the restarted program
        QVERIFY(m_fixture->show());
        QTRY_VERIFY(!m_fixture->messages->shown.isEmpty());
        QCOMPARE(m_fixture->messages->shown.front().text,
                 QStringLiteral("恢复到 12月1日：复习记录 1 条，生词本 1 词"));
        QCOMPARE(session().history()->latestLevels(0).size(), 1);
        QVERIFY(session().ownBook().holds(QStringLiteral("abandon")));
    }

    // A backup damaged since it was made is refused with the reason; the program does not restart
    // and the state the restore would have replaced is kept as a backup of its own.
    void aDamagedBackupIsRefused() {
        answer(1);
        QVERIFY(backUpNow());
        const backup::BackupInfo made = backup::listBackups(controller().folder()).front();
        {
            QFile file(made.filePath(QStringLiteral("progress.db")));
            QVERIFY(file.open(QIODevice::ReadWrite));
            file.seek(100);
            file.write("XXXX");
        }
        *m_now = m_now->addSecs(60);
        m_window->findChild<QAction*>("actbackup")->trigger();
        BackupDialog* dialog = controller().dialog();
        whenModal([](QWidget* box) { static_cast<QMessageBox*>(box)->button(QMessageBox::Yes)->click(); },
                  QStringLiteral("msgrestore"));
        QSignalSpy failed(&controller(), &BackupController::failed);
        dialog->findChild<QPushButton*>("btnrestore")->click();
        QVERIFY(failed.wait(10000));
        QVERIFY2(failed.front().front().toString().contains(QStringLiteral("备份已损坏")),
                 qPrintable(failed.front().front().toString()));
        QTRY_VERIFY(!m_fixture->messages->shown.isEmpty());
        QCOMPARE(*m_fixture->restarts, 0);
        QVERIFY(!backup::restorePending(controller().folder()));
        QCOMPARE(dialog->findChild<QTreeWidget*>("lstbackups")->topLevelItem(0)->text(1),
                 QStringLiteral("恢复前"));
    }

private:
    BackupController& controller() const { return *m_window->findChild<BackupController*>(); }
    VocabularySession& session() const { return m_fixture->session(); }
    void answer(qint64 row) { session().levels().answer(row, Answer::Known, *m_now); }
    bool backUpNow() {
        QSignalSpy made(&controller(), &BackupController::backedUp);
        return controller().backUp(backup::Kind::Manual) && made.wait(10000);
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MainWindowFixture> m_fixture;
    std::shared_ptr<QDateTime> m_now;
    Tfrmmain* m_window = nullptr;
};

KZW_WEB_TEST_MAIN(TestBackupWindow)
#include "tst_backupwindow.moc"
