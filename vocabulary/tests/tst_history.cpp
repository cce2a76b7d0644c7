// The level history and the one level write: how an answer moves a level, what the history keeps
// and how it reads back, the schedule beside it, and the order of a
// change's two writes with what the next start makes of one cut off between them.
#include "testsupport/fixtures.h"
#include "testsupport/levelchanges.h"
#include "vocabulary/levels.h"
#include "vocabulary/progresslog.h"
#include "vocabulary/storeerror.h"
#include "vocabulary/vocabularysession.h"
#include "vocabulary/wordquery.h"
#include "vocabulary/wordstatements.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using namespace kzw;
using namespace kzw::test;

Q_DECLARE_METATYPE(kzw::Answer)
Q_DECLARE_METATYPE(kzw::LevelChange)

class TestHistory : public QObject {
    Q_OBJECT
private slots:
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }
    void levelMoves_data() {
        QTest::addColumn<QVariant>("before");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QVariant>("after");
        QTest::newRow("known, no level") << None << Answer::Known << None;
        QTest::newRow("known, one") << One << Answer::Known << Two;
        QTest::newRow("known, two") << Two << Answer::Known << Three;
        QTest::newRow("known, three") << Three << Answer::Known << None;
        QTest::newRow("known, another colour") << QVariant(12345) << Answer::Known << QVariant(12345);
        QTest::newRow("not known, no level") << None << Answer::NotKnown << One;
        QTest::newRow("not known, one") << One << Answer::NotKnown << One;
        QTest::newRow("not known, two") << Two << Answer::NotKnown << One;
        QTest::newRow("not known, three") << Three << Answer::NotKnown << One;
        QTest::newRow("not known, another colour") << QVariant(12345) << Answer::NotKnown << One;
        QTest::newRow("hard, no level") << None << Answer::Hard << None;
        QTest::newRow("hard, one") << One << Answer::Hard << One;
        QTest::newRow("hard, three") << Three << Answer::Hard << Three;
        QTest::newRow("easy, no level") << None << Answer::Easy << None;
        QTest::newRow("easy, one") << One << Answer::Easy << None;
        QTest::newRow("easy, two") << Two << Answer::Easy << None;
        QTest::newRow("easy, another colour") << QVariant(12345) << Answer::Easy << QVariant(12345);
    }
    void levelMoves() {
        QFETCH(QVariant, before);
        QFETCH(Answer, answer);
        QFETCH(QVariant, after);
        QCOMPARE(levelName(levelAfterAnswer(before, answer)), levelName(after));
    }

    // Reading a history never makes the file.
    void readingMakesNothing() {
        ProgressLog log(m_dir->filePath("kzw/progress.db"));
        QVERIFY(log.history().empty());
        QVERIFY(log.schedule().isEmpty());
        QVERIFY(!QFileInfo::exists(m_dir->filePath("kzw")));
    }

    // The first write makes the tables, in a file of zero bytes too; a file that is not a history is
    // refused with its name and left byte for byte.
    void firstWrite_data() {
        QTest::addColumn<QString>("script"); // for sqlite3; empty: a file of zero bytes
        QTest::addColumn<bool>("history");
        QTest::newRow("zero bytes") << "" << true;
        QTest::newRow("an empty database") << "pragma user_version = 0; vacuum;" << true;
        QTest::newRow("another program's tables")
            << "create table notes(x); insert into notes values (1);" << false;
        QTest::newRow("our tables beside others")
            << "create table answers(at integer not null, word text not null, level_before integer, "
               "level_after integer, known integer not null); create table notes(x);"
            << false;
        QTest::newRow("answers in another layout")
            << "create table answers(id integer primary key, text);" << false;
    }
    void firstWrite() {
        QFETCH(QString, script);
        QFETCH(bool, history);
        const QString path = m_dir->filePath("progress.db");
        if (script.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else {
            QCOMPARE(runTool("sqlite3", {path, script}).exitCode, 0);
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        ProgressLog log(path);
        if (history) {
            QVERIFY(log.history().empty());
            log.append(recorded(QDate(2026, 2, 1), None, One, Answer::NotKnown));
            QCOMPARE(int(log.history().size()), 1);
            QCOMPARE(log.schedule().size(), 1);
            return;
        }
        for (const auto& attempt : std::vector<std::function<void()>>{
                 [&] { log.append(recorded(QDate(2026, 2, 1), None, One, Answer::NotKnown)); },
                 [&] { log.history(); }, [&] { log.schedule(); }}) {
            try {
                attempt();
                QFAIL("a foreign file was used");
            } catch (const StoreError& error) {
                QVERIFY2(error.message().contains(path), qPrintable(error.message()));
            }
        }
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }

    void defaultPathIsUnderTheDataFolder() {
        qputenv("XDG_DATA_HOME", m_dir->path().toUtf8());
        QCOMPARE(ProgressLog::defaultPath(), m_dir->filePath("kzw/progress.db"));
    }

    // What a log writes, it reads back, in order and with its local day.
    void historyRoundTrip() {
        ProgressLog log(m_dir->filePath("kzw/progress.db"));
        const LevelChange first = recorded(QDate(2026, 1, 31), None, One, Answer::NotKnown);
        LevelChange second = recorded(QDate(2026, 2, 1), One, Two, Answer::Known);
        second.word = QStringLiteral("café 咖啡");
        log.append(first);
        log.append(second);
        const auto history = log.history();
        QCOMPARE(int(history.size()), 2);
        QCOMPARE(history[0].at, first.at);
        QCOMPARE(history[1].word, second.word);
        QCOMPARE(history[1].at.date(), QDate(2026, 2, 1));
        QCOMPARE(levelName(history[1].before), levelName(One));
        QCOMPARE(levelName(history[1].after), levelName(Two));
        QCOMPARE(history[1].answer, Answer::Known);
        QCOMPARE(history[1].source, LevelSource::Review);
    }

    // The menu's level command writes the level and records it with its source; a command that
    // leaves the level as it was records nothing; a history that cannot be written costs the level
    // nothing.
    void menuCommandsAreRecorded() {
        writeStores(m_dir->path(), {word("abandon", level::One), word("abide")});
        const QDateTime at(QDate(2026, 12, 13), QTime(9, 30));
        const ProgressLog log(m_dir->filePath("data/kzw/progress.db"));
        {
            VocabularySession session(m_dir->path(), QString::fromLatin1(TestPassword));
            session.setHistoryPath(log.path());
            session.open();
            QCOMPARE(session.levels().setLevel(session.list().rowIdAt(1), level::Two, at).recordFailure, QString());
            QCOMPARE(session.levels().setLevel(session.list().rowIdAt(1), level::Two, at).recordFailure, QString()); // again
            QCOMPARE(session.levels().setLevel(session.list().rowIdAt(0), QVariant(), at).recordFailure, QString());
            QCOMPARE(session.levels().levelCounts(), (LevelCounts{0, 1, 0}));
        }
        const auto history = log.history();
        QCOMPARE(int(history.size()), 2);
        QCOMPARE(history[0].word, QStringLiteral("abide"));
        QCOMPARE(levelName(history[0].before), levelName(None));
        QCOMPARE(levelName(history[0].after), levelName(Two));
        QCOMPARE(history[0].source, LevelSource::Menu);
        QCOMPARE(history[1].word, QStringLiteral("abandon"));
        QCOMPARE(levelName(history[1].after), levelName(None));
        QCOMPARE(history[1].at, at);

        VocabularySession blocked(m_dir->path(), QString::fromLatin1(TestPassword));
        blocked.setHistoryPath(pathUnderAFile(m_dir->path()));
        blocked.open();
        QVERIFY(!blocked.levels().setLevel(blocked.list().rowIdAt(0), level::Three, at).recordFailure.isEmpty());
        QCOMPARE(blocked.levels().levelCounts(), (LevelCounts{0, 1, 1}));
    }

    // A history written before sources were recorded is read as review answers, and the first new
    // change adds the column without touching the old rows.
    void olderHistoryKeepsWorking() {
        const QString path = m_dir->filePath("progress.db");
        const auto made = runTool("sqlite3", {path, "create table answers(at integer not null, word text not "
                                                    "null, level_before integer, level_after integer, known "
                                                    "integer not null); insert into answers values "
                                                    "(1764590400000, 'old', null, 255, 0);"});
        QCOMPARE(made.exitCode, 0);
        ProgressLog log(path);
        QCOMPARE(int(log.history().size()), 1);
        QCOMPARE(log.history()[0].source, LevelSource::Review);
        QVERIFY(
            !runTool("sqlite3", {path, "pragma table_info(answers);"}).out.contains("source")); // read only
        log.append(commanded(QDate(2026, 12, 13), One, None));
        const auto history = log.history();
        QCOMPARE(int(history.size()), 2);
        QCOMPARE(history[0].word, QStringLiteral("old"));
        QCOMPARE(history[0].answer, Answer::NotKnown);
        QCOMPARE(history[0].source, LevelSource::Review);
        QCOMPARE(history[1].source, LevelSource::Menu);
        // The older line gets this computer's first id, so it is sent like the rest.
        const std::vector<SyncEvent> unsent = log.unsentEvents(10);
        QCOMPARE(int(unsent.size()), 2);
        QCOMPARE(unsent[0].word, QStringLiteral("old"));
        QCOMPARE(unsent[0].seq, 1);
        QCOMPARE(unsent[1].seq, 2);
        QCOMPARE(unsent[0].origin, log.installId());
        QVERIFY(isInstallId(unsent[0].origin));
    }

    // An append taken back after a merge moved its line removes that line, not the one now in its
    // place; the merge's replay of the word follows.
    void takeBackFindsAMovedLine() {
        ProgressLog log(m_dir->filePath("progress.db"));
        const QDateTime at(QDate(2026, 12, 1), QTime(9, 0));
        log.append(LevelChange{at, "ours", {}, 255, Answer::NotKnown});
        const ProgressLog::Appended taken =
            log.append(LevelChange{at.addSecs(120), "ours", 255, 255, Answer::Hard});
        SyncEvent theirs;
        theirs.origin = QString(32, 'b');
        theirs.seq = 1;
        theirs.at = at.addSecs(60).toMSecsSinceEpoch();
        theirs.word = "theirs";
        theirs.levelAfter = 255;
        theirs.source = "review";
        theirs.grade = 1;
        QCOMPARE(log.merge({theirs}, {{theirs.origin, "1.log"}}), 1);
        QCOMPARE(log.merge({theirs}, {}), 0);                    // held already
        QCOMPARE(log.history()[2].word, QStringLiteral("ours")); // moved behind the other's line
        log.takeBack(taken);
        const std::vector<LevelChange> lines = log.history();
        QCOMPARE(int(lines.size()), 2);
        QCOMPARE(lines[0].word, QStringLiteral("ours"));
        QCOMPARE(lines[1].word, QStringLiteral("theirs"));
        QCOMPARE(log.schedule(), replaySchedule(lines));
        QCOMPARE(log.knownFiles(theirs.origin), QSet<QString>{"1.log"});
    }

    // The stores catch up with what merges left; clearing what was caught up leaves a later merge
    // pending.
    void aLaterMergeStaysPending() {
        ProgressLog log(m_dir->filePath("progress.db"));
        const QDateTime at(QDate(2026, 12, 1), QTime(9, 0));
        log.append(LevelChange{at, "ours", {}, 255, Answer::NotKnown});
        QVERIFY(log.pendingCatchUp().isEmpty());
        SyncEvent added;
        added.origin = QString(32, 'c');
        added.seq = 1;
        added.at = at.addSecs(-60).toMSecsSinceEpoch();
        added.kind = SyncEvent::Kind::OwnBookAdd;
        added.word = "kept";
        log.merge({added}, {});
        SyncEvent line = added;
        line.seq = 2;
        line.kind = SyncEvent::Kind::Level;
        line.word = "earlier";
        line.levelAfter = 255;
        line.source = "menu";
        log.merge({line}, {});
        const ProgressLog::CatchUp first = log.pendingCatchUp();
        QCOMPARE(first.fromLine, std::optional<qint64>(0)); // before our own line
        QCOMPARE(first.ownBook, (QHash<QString, bool>{{"kept", true}}));

        SyncEvent removed = added;
        removed.seq = 3;
        removed.at = at.addSecs(60).toMSecsSinceEpoch();
        removed.kind = SyncEvent::Kind::OwnBookRemove;
        log.merge({removed}, {});
        log.clearCatchUp(first);
        const ProgressLog::CatchUp second = log.pendingCatchUp();
        QVERIFY(!second.fromLine);
        QCOMPARE(second.ownBook, (QHash<QString, bool>{{"kept", false}}));
        log.clearCatchUp(second);
        QVERIFY(log.pendingCatchUp().isEmpty());
    }

    // Every review answer moves its word's schedule with it; the stored schedule is always the
    // replay of the stored history, whatever the grades and however the answers are timed.
    void scheduleIsTheReplayOfTheHistory() {
        ProgressLog log(m_dir->filePath("kzw/progress.db"));
        const QDateTime start(QDate(2026, 3, 1), QTime(8, 0));
        const Answer grades[] = {Answer::Known, Answer::NotKnown, Answer::Hard, Answer::Easy};
        const QString words[] = {QStringLiteral("abandon"), QStringLiteral("abide"), QStringLiteral("café")};
        int minutes = 0;
        for (int i = 0; i < 40; ++i) {
            minutes += (i * 37) % 2900; // gaps from none to two days
            LevelChange change{start.addSecs(qint64(minutes) * 60), words[i % 3], None, None,
                               grades[(i * 7) % 4]};
            if (i == 17) { // the clock set back an hour
                change.at = change.at.addSecs(-3600 * 24);
            }
            if (i % 9 == 4) // menu commands schedule nothing
                change.source = LevelSource::Menu;
            log.append(change);
        }
        const Schedule stored = log.schedule();
        QCOMPARE(stored.size(), 3);
        QCOMPARE(stored, replaySchedule(log.history()));
        QCOMPARE(log.history()[1].answer, Answer::Easy); // the grade is kept as given
        QCOMPARE(log.history()[2].answer, Answer::Hard);
        for (const ScheduledWord& word : stored)
            QVERIFY(word.card.due > word.card.lastReview);
    }

    // Parameters fitted to the learner replay every word's schedule with them, answers before and
    // after alike; the latest in time wins, whichever was recorded last; they are sent to the
    // other computers in a segment of their own.
    void parametersRescheduleEveryWord() {
        ProgressLog log(m_dir->filePath("kzw/progress.db"));
        QCOMPARE(log.memoryParameters(), fsrs::defaultWeights()); // no file yet
        const QDateTime start(QDate(2026, 3, 1), QTime(8, 0));
        const QString words[] = {QStringLiteral("abandon"), QStringLiteral("abide"), QStringLiteral("café")};
        for (int i = 0; i < 12; ++i)
            log.append(LevelChange{start.addDays(i), words[i % 3], None, None, i % 4 ? Answer::Known : Answer::NotKnown});
        const Schedule before = log.schedule();

        fsrs::Weights fitted = fsrs::defaultWeights();
        fitted[2] = 5.5;
        fitted[20] = 0.35;
        log.recordParameters(fitted, start.addDays(12));
        QCOMPARE(log.memoryParameters(), fitted);
        const Schedule after = log.schedule();
        QCOMPARE(after, replaySchedule(log.history(), memoryModelWith(fitted)));
        QVERIFY(after != before);
        // The next answer goes on with them.
        log.append(LevelChange{start.addDays(13), words[0], None, None, Answer::Known});
        QCOMPARE(log.schedule(), replaySchedule(log.history(), memoryModelWith(fitted)));

        // Parameters of an earlier moment (another computer's, say) do not replace the latest.
        fsrs::Weights older = fitted;
        older[2] = 1.0;
        log.recordParameters(older, start.addDays(1));
        QCOMPARE(log.memoryParameters(), fitted);
        QCOMPARE(log.schedule(), replaySchedule(log.history(), memoryModelWith(fitted)));

        // Segments: the answers, then each parameters event alone.
        log.markSent(0);
        std::vector<int> sizes;
        std::vector<SyncEvent::Kind> firsts;
        qint64 sent = 0;
        for (std::vector<SyncEvent> events; !(events = log.unsentEvents(1000)).empty(); log.markSent(sent)) {
            sizes.push_back(int(events.size()));
            firsts.push_back(events.front().kind);
            sent = events.back().seq;
        }
        QCOMPARE(sizes, (std::vector<int>{12, 1, 1, 1}));
        QCOMPARE(firsts, (std::vector<SyncEvent::Kind>{SyncEvent::Kind::Level, SyncEvent::Kind::Parameters,
                                                       SyncEvent::Kind::Level, SyncEvent::Kind::Parameters}));
    }

    // A history from before the schedule (and before grades) is replayed into it the first time
    // the schedule is read, with 认识 as Good and 不认识 as Again, once: later answers go on from there.
    void olderHistoryIsReplayedIntoTheSchedule() {
        const QString path = m_dir->filePath("progress.db");
        const auto made = runTool("sqlite3", {path, "create table answers(at integer not null, word text not "
                                                    "null, level_before integer, level_after integer, known "
                                                    "integer not null); insert into answers values "
                                                    "(1764590400000, 'old', null, 255, 0), "
                                                    "(1764676800000, 'old', 255, null, 1);"});
        QCOMPARE(made.exitCode, 0);
        ProgressLog log(path);
        const Schedule first = log.schedule();
        QCOMPARE(first.size(), 1);
        const ScheduledWord* before = nullptr;
        const ScheduledWord again = scheduleAnswer(before, 1764590400000, Answer::NotKnown);
        QCOMPARE(first.value(QStringLiteral("old")), scheduleAnswer(&again, 1764676800000, Answer::Known));
        QCOMPARE(log.schedule(), first); // replayed once, not again on every read

        log.append(recorded(QDate(2025, 12, 20), None, None, Answer::Known));
        log.append(
            {QDateTime(QDate(2025, 12, 21), QTime(9, 0)), QStringLiteral("old"), None, None, Answer::Easy});
        QCOMPARE(log.schedule(), replaySchedule(log.history()));
        QCOMPARE(log.schedule().value(QStringLiteral("old")).card.reps, 3);
    }

    // The answer's line and its schedule are written together or not at all.
    void answerAndScheduleAreOneTransaction() {
        const QString path = m_dir->filePath("progress.db");
        ProgressLog log(path);
        log.append(recorded(QDate(2026, 1, 5), None, One, Answer::NotKnown));
        // A schedule that refuses every new row: the answer after it must not stay either.
        QCOMPARE(runTool("sqlite3", {path, "create trigger refuse before insert on schedule "
                                           "begin select raise(abort, 'refused'); end;"})
                     .exitCode,
                 0);
        QVERIFY_THROWS_EXCEPTION(StoreError,
                                 log.append(recorded(QDate(2026, 1, 6), One, Two, Answer::Known)));
        QCOMPARE(int(log.history().size()), 1);
        QCOMPARE(log.schedule().value(QStringLiteral("w")).card.reps, 1);
        // Menu commands touch no schedule and still go in.
        log.append(commanded(QDate(2026, 1, 7), One, None));
        QCOMPARE(int(log.history().size()), 2);
    }

    // A change goes into the history first and into the word list second: between the two, the line
    // is on disk and the level is not yet written.
    void theLineComesBeforeTheLevel() {
        writeStores(m_dir->path(), {word("abandon"), word("abide", level::Two)});
        VocabularySession session(m_dir->path(), QString::fromLatin1(TestPassword));
        const ProgressLog log(m_dir->filePath("data/kzw/progress.db"));
        session.setHistoryPath(log.path());
        session.open();
        int pauses = 0;
        session.levels().setBetweenWrites([&] {
            ++pauses;
            const auto lines = log.history();
            QCOMPARE(int(lines.size()), 1);
            QCOMPARE(lines[0].word, QStringLiteral("abide"));
            QCOMPARE(levelName(session.list().query().valueAt(1, "color").value), levelName(Two)); // not yet
        });
        const LevelWrite written =
            session.levels().answer(session.list().rowIdAt(1), Answer::NotKnown, QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
        QCOMPARE(pauses, 1);
        QCOMPARE(written.recordFailure, QString());
        QCOMPARE(levelName(written.change.after), levelName(One));
        QCOMPARE(levelName(session.list().query().valueAt(1, "color").value), levelName(One));
        QCOMPARE(log.schedule().size(), 1);
    }

    // A start finishes the one change the last run may have cut off between its line and its level:
    // the history's last line, when its word still has the level from before it. Any other level
    // was set later and stays.
    void aCutOffChangeIsFinishedAtTheNextStart_data() {
        QTest::addColumn<QVariant>("levelNow"); // abide's level in the store
        QTest::addColumn<LevelChange>("last");  // the history's last line
        QTest::addColumn<QVariant>("finished"); // abide's level after the start
        const QDateTime at(QDate(2026, 3, 1), QTime(9, 0));
        QTest::newRow("an answer cut off")
            << None << LevelChange{at, "abide", None, One, Answer::NotKnown} << One;
        QTest::newRow("a menu command cut off")
            << Two << LevelChange{at, "abide", Two, None, Answer::Known, LevelSource::Menu} << None;
        QTest::newRow("the level was set later")
            << Three << LevelChange{at, "abide", None, One, Answer::NotKnown} << Three;
        QTest::newRow("the change was complete")
            << One << LevelChange{at, "abide", None, One, Answer::NotKnown} << One;
    }
    void aCutOffChangeIsFinishedAtTheNextStart() {
        QFETCH(QVariant, levelNow);
        QFETCH(LevelChange, last);
        QFETCH(QVariant, finished);
        writeStores(m_dir->path(), {word("abandon", level::One), word("abide", levelNow)});
        const QString history = m_dir->filePath("data/kzw/progress.db");
        ProgressLog(history).append(
            {last.at.addDays(-1), QStringLiteral("abandon"), None, One, Answer::NotKnown});
        ProgressLog(history).append(last);
        VocabularySession session(m_dir->path(), QString::fromLatin1(TestPassword));
        session.setHistoryPath(history);
        session.open();
        QCOMPARE(levelName(session.list().query().valueAt(1, "color").value), levelName(finished));
        QCOMPARE(levelName(session.list().query().valueAt(0, "color").value),
                 levelName(One)); // earlier lines: as they are
        QCOMPARE(int(ProgressLog(history).history().size()), 2);
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

QTEST_GUILESS_MAIN(TestHistory)
#include "tst_history.moc"
