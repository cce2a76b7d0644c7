// The learning commands report what goes wrong as signals with the text to show, never by throwing,
// and what they record carries the controller's clock.
#include "common/modules.h"
#include "learning/learningcontroller.h"
#include "learning/learningsettings.h"
#include "learning/reviewround.h"
#include "testsupport/fixtures.h"
#include "testsupport/webtestmain.h"
#include "vocabulary/levels.h"
#include "vocabulary/progresslog.h"
#include "vocabulary/vocabularysession.h"
#include "vocabulary/wordquery.h"
#include "web/webengineparts.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QFile>
#include <QSpinBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>

using namespace kzw;
using namespace kzw::test;

class TestLearningController : public QObject {
    Q_OBJECT
private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        writeStores(m_dir->path(), {word("abandon", level::One), word("abide")});
        m_session = std::make_unique<VocabularySession>(m_dir->path(), QString::fromLatin1(TestPassword));
        m_web = std::make_unique<web::WebEngineParts>(m_dir->path());
    }
    void cleanup() {
        m_web.reset();
        m_session.reset();
        m_dir.reset();
    }

    // Each command that cannot go on says why through one signal, and nothing opens.
    void failuresLeaveAsSignals_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("signal"); // failed, warned or noticed
        QTest::newRow("review without a list") << "review" << "closed" << "failed";
        QTest::newRow("review of an empty list") << "review" << "empty" << "noticed";
        QTest::newRow("today without a list") << "today" << "closed" << "failed";
        QTest::newRow("today with nothing due and no new words") << "today" << "no new words" << "noticed";
        QTest::newRow("today from a damaged history") << "today" << "damaged history" << "failed";
        QTest::newRow("progress from a damaged history") << "progress" << "damaged history" << "failed";
        QTest::newRow("level without a list does nothing") << "level" << "closed" << "";
        QTest::newRow("level with an unwritable history") << "level" << "unwritable history" << "warned";
    }
    void failuresLeaveAsSignals() {
        QFETCH(QString, command);
        QFETCH(QString, state);
        QFETCH(QString, signal);
        QString history = m_dir->filePath("data/kzw/progress.db");
        if (state == "damaged history") {
            history = m_dir->filePath("damaged.db");
            QFile file(history);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(4096, 'x'));
        }
        if (state == "unwritable history")
            history = pathUnderAFile(m_dir->path());
        m_session->setHistoryPath(history);
        if (state != "closed")
            m_session->open();
        if (state == "empty")
            m_session->list().load("Z");
        if (state == "no new words") {
            LearningSettings settings;
            settings.newPerDay = 0;
            settings.save(LearningSettings::pathFor(history));
        }
        QWidget window;
        LearningController learning(*m_session, *m_web, nullptr, history, moduleDirectory(), [] { return QDateTime::currentDateTime(); },
                                    [](QWidget*) {}, &window);
        QSignalSpy failed(&learning, &LearningController::failed);
        QSignalSpy warned(&learning, &LearningController::warned);
        QSignalSpy noticed(&learning, &LearningController::noticed);
        if (command == "review")
            learning.ReviewClick(false);
        else if (command == "today")
            learning.TodayClick();
        else if (command == "progress")
            learning.ProgressClick();
        else
            learning.SetCurrentLevel(0, level::Three);
        QCOMPARE(failed.count(), signal == "failed" ? 1 : 0);
        QCOMPARE(warned.count(), signal == "warned" ? 1 : 0);
        QCOMPARE(noticed.count(), signal == "noticed" ? 1 : 0);
        QVERIFY(window.findChildren<QWidget*>().isEmpty()); // no window was opened
        if (state == "unwritable history") // the level is written all the same
            QCOMPARE(m_session->levels().levelCounts(), (LevelCounts{0, 0, 1}));
    }

    // The menu's level command is recorded at the controller's clock.
    void levelCommandsTakeTheClock() {
        const QDateTime at(QDate(2026, 5, 4), QTime(7, 30));
        const QString history = m_dir->filePath("data/kzw/progress.db");
        m_session->setHistoryPath(history);
        m_session->open();
        QWidget window;
        LearningController learning(*m_session, *m_web, nullptr, history, moduleDirectory(), [at] { return at; }, [](QWidget*) {}, &window);
        learning.SetCurrentLevel(1, level::Two);
        const auto changes = ProgressLog(history).history();
        QCOMPARE(int(changes.size()), 1);
        QCOMPARE(changes[0].at, at);
        QCOMPARE(changes[0].word, QStringLiteral("abide"));
        QCOMPARE(changes[0].source, LevelSource::Menu);
    }

    // A history the count cannot read is said once, not after every answer; a readable one counts again.
    void unreadableHistoryIsSaidOnce() {
        const QString history = m_dir->filePath("damaged.db");
        QFile file(history);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
        file.close();
        m_session->setHistoryPath(history);
        m_session->open();
        QWidget window;
        LearningController learning(*m_session, *m_web, nullptr, history, moduleDirectory(), [] { return QDateTime::currentDateTime(); },
                                    [](QWidget*) {}, &window);
        QSignalSpy warned(&learning, &LearningController::warned);
        QSignalSpy counted(&learning, &LearningController::todayCountChanged);
        learning.refreshToday();
        learning.refreshToday();
        learning.refreshToday();
        QCOMPARE(warned.count(), 1);
        QVERIFY(!learning.todayCount());
        QVERIFY(QFile::remove(history));
        learning.refreshToday();
        QCOMPARE(counted.count(), 1);
        QCOMPARE(learning.todayCount(), 2); // both words are new
    }

    // "学习设置": the new number counts at once and is kept for the next start.
    void settingsChangeTheCount() {
        const QString history = m_dir->filePath("data/kzw/progress.db");
        m_session->setHistoryPath(history);
        m_session->open();
        QWidget window;
        LearningController learning(*m_session, *m_web, nullptr, history, moduleDirectory(), [] { return QDateTime::currentDateTime(); },
                                    [](QWidget*) {}, &window);
        learning.refreshToday();
        QCOMPARE(learning.todayCount(), 2); // both words are new
        QTimer::singleShot(0, [] {
            // Answered whatever it holds, so a wrong dialog fails the checks below instead of hanging.
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            if (auto* spin = dialog->findChild<QSpinBox*>("spnnewperday"))
                spin->setValue(1);
            dialog->accept();
        });
        learning.SettingsClick();
        QCOMPARE(learning.todayCount(), 1);
        QCOMPARE(LearningSettings::load(LearningSettings::pathFor(history)).newPerDay, 1);
    }

    // At local midnight the count is taken again by itself: a word due early tomorrow joins it.
    void todayCountFollowsMidnight() {
        const QString history = m_dir->filePath("data/kzw/progress.db");
        m_session->setHistoryPath(history);
        m_session->open();
        LearningSettings settings;
        settings.newPerDay = 0;
        settings.save(LearningSettings::pathFor(history));
        // "简单" on a new word makes it due eight days later, here at 00:30 tomorrow.
        const QDateTime tomorrow(QDate(2026, 5, 11), QTime(0, 30));
        ProgressLog(history).append({tomorrow.addDays(-8), QStringLiteral("abide"), {}, {}, Answer::Easy});

        auto now = std::make_shared<QDateTime>(QDate(2026, 5, 10), QTime(23, 59, 59));
        QWidget window;
        LearningController learning(*m_session, *m_web, nullptr, history, moduleDirectory(), [now] { return *now; }, [](QWidget*) {},
                                    &window);
        QSignalSpy counted(&learning, &LearningController::todayCountChanged);
        learning.refreshToday();
        QCOMPARE(counted.count(), 1);
        QCOMPARE(counted.last().first().toInt(), 0);
        *now = QDateTime(QDate(2026, 5, 11), QTime(0, 0, 1)); // the clock passes midnight meanwhile
        QVERIFY(counted.wait(5000));                         // the timer was set a second past it
        QCOMPARE(counted.last().first().toInt(), 1);
        QCOMPARE(learning.todayCount(), 1);
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<VocabularySession> m_session;
    std::unique_ptr<web::WebEngineParts> m_web;
};

KZW_WEB_TEST_MAIN(TestLearningController)
#include "tst_learningcontroller.moc"
