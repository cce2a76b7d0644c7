// Review rounds: the order of the cards, and what a round writes through the session's one level
// write, to the word list and to the history.
#include "learning/reviewround.h"
#include "testsupport/fixtures.h"
#include "testsupport/levelchanges.h"
#include "vocabulary/progresslog.h"
#include "vocabulary/storeerror.h"
#include "vocabulary/vocabularysession.h"
#include "vocabulary/wordquery.h"
#include "vocabulary/wordstatements.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace kzw;
using namespace kzw::test;

class TestReviewRound : public QObject {
    Q_OBJECT
private slots:
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }
    void order_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("shuffled");
        QTest::newRow("list order") << 5 << false;
        QTest::newRow("shuffled") << 50 << true;
        QTest::newRow("one card, shuffled") << 1 << true;
        QTest::newRow("no cards") << 0 << true;
    }
    void order() {
        QFETCH(int, rows);
        QFETCH(bool, shuffled);
        std::vector<int> order = reviewOrder(rows, shuffled);
        std::vector<int> sorted = order;
        std::sort(sorted.begin(), sorted.end());
        std::vector<int> expected(rows);
        std::iota(expected.begin(), expected.end(), 0);
        QCOMPARE(sorted, expected); // every row once
        if (!shuffled)
            QCOMPARE(order, expected);
        else if (rows > 10)
            QVERIFY(order != expected); // 50 rows in list order by chance: 1 in 50!
    }

    // A round over the list writes each answer's level to the store and the answer to the history.
    void roundWritesLevelsAndHistory() {
        writeStores(m_dir->path(), {word("abandon", level::One), word("abide"), word("bear", level::Three),
                                    word("blame", level::Two)});
        const ProgressLog log(m_dir->filePath("data/kzw/progress.db"));
        {
            VocabularySession session(m_dir->path(), QString::fromLatin1(TestPassword));
            session.setHistoryPath(log.path());
            session.open();
            int minute = 0;
            ReviewRound round(session.levels(), session.list(), {3, 0, 1, 2},
                              [&] { return QDateTime(QDate(2026, 12, 1), QTime(9, minute++)); });

            QCOMPARE(fieldText(round.card().word, "word"), QStringLiteral("blame"));
            QCOMPARE(round.answer(Answer::Known), QString()); // not revealed yet: nothing happens
            QCOMPARE(round.position(), 0);
            const QList<Answer> answers = {Answer::Known, Answer::NotKnown, Answer::Known, Answer::Known};
            for (Answer answer : answers) {
                round.reveal();
                QVERIFY(round.isRevealed());
                QCOMPARE(round.answer(answer), QString());
            }
            QVERIFY(round.isFinished());
            QCOMPARE(round.knownCount(), 3);
            QCOMPARE(round.notKnownCount(), 1);
            QCOMPARE(session.levels().levelCounts(), (LevelCounts{1, 0, 1}));
        }
        // The store holds the levels once the session is gone (it keeps the file locked while open).
        const auto stored =
            runTool("sqlite3", {m_dir->filePath("wd.cfg"),
                                "select word || '=' || quote(color) from word order by rowid;"});
        QVERIFY2(stored.err.isEmpty(), qPrintable(stored.err));
        QCOMPARE(stored.out.split('\n', Qt::SkipEmptyParts),
                 (QStringList{"abandon=255", "abide=NULL", "bear=NULL", "blame=13158655"}));

        const auto history = log.history();
        QCOMPARE(int(history.size()), 4);
        QCOMPARE(history[0].word, QStringLiteral("blame"));
        QCOMPARE(levelName(history[0].before), levelName(Two));
        QCOMPARE(levelName(history[0].after), levelName(Three));
        QCOMPARE(history[1].answer, Answer::NotKnown);
        QCOMPARE(history[2].word, QStringLiteral("abide"));
        QCOMPARE(levelName(history[2].before), levelName(None));
        QCOMPARE(history[3].at, QDateTime(QDate(2026, 12, 1), QTime(9, 3)));
        // The learner's history is the learner's own.
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                          QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
        QCOMPARE(QFile::permissions(log.path()) & others, QFile::Permissions());
    }

    // Stopping ends the round with what was answered; no card is read after it.
    void stopEndsTheRound() {
        writeStores(m_dir->path(), {word("abandon"), word("abide")});
        VocabularySession session(m_dir->path(), QString::fromLatin1(TestPassword));
        session.open();
        ReviewRound round(session.levels(), session.list(), {0, 1});
        round.reveal();
        round.answer(Answer::NotKnown);
        round.stop();
        QVERIFY(round.isFinished());
        QCOMPARE(round.notKnownCount(), 1);
        QVERIFY_THROWS_EXCEPTION(StoreError, round.card());
    }

    // A history that cannot be written does not cost the answer its level, nor stop the round.
    void failedHistoryKeepsTheLevel() {
        writeStores(m_dir->path(), {word("abandon"), word("abide")});
        VocabularySession session(m_dir->path(), QString::fromLatin1(TestPassword));
        session.setHistoryPath(pathUnderAFile(m_dir->path()));
        session.open();
        ReviewRound round(session.levels(), session.list(), {0, 1});
        round.reveal();
        QVERIFY(!round.answer(Answer::NotKnown).isEmpty());
        QCOMPARE(round.position(), 1);
        QCOMPARE(session.levels().levelCounts(), (LevelCounts{1, 0, 0}));
    }

    // A failed level write leaves the card current and unanswered.
    void failedLevelWriteKeepsTheCard() {
        const TinyFileSystem disk(QStringLiteral("256k"));
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.reason()));
        const QString folder = QFileInfo(disk.filePath("wd.cfg")).absolutePath();
        writeStores(folder, {word("abandon")});
        VocabularySession session(folder, QString::fromLatin1(TestPassword));
        const ProgressLog log(m_dir->filePath("progress.db"));
        session.setHistoryPath(log.path());
        session.open();
        ReviewRound round(session.levels(), session.list(), {0});
        disk.fill();
        round.reveal();
        QVERIFY_THROWS_EXCEPTION(StoreError, round.answer(Answer::NotKnown));
        QCOMPARE(round.position(), 0);
        QVERIFY(round.isRevealed());
        QCOMPARE(round.notKnownCount(), 0);
        QVERIFY(log.history().empty()); // the answer's line was taken back
        QVERIFY(log.schedule().isEmpty());
        QFile::remove(disk.filePath("filler"));
    }

    // A round over words of the whole vocabulary writes the levels of words the list does not
    // show, as well as of the one it shows.
    void roundOverUnlistedWords() {
        writeStores(m_dir->path(), {word("abandon", level::One), word("abide"), word("brave", level::Two)});
        VocabularySession session(m_dir->path(), QString::fromLatin1(TestPassword));
        const ProgressLog log(m_dir->filePath("data/kzw/progress.db"));
        session.setHistoryPath(log.path());
        session.open();
        session.list().load(QString::fromUtf16(AllWordsItem));
        session.list().filterByLevel(level::Two); // the list shows "brave" only
        const std::vector<qint64> ids = {*session.list().rowIdOfWord(QStringLiteral("abide")),
                                         *session.list().rowIdOfWord(QStringLiteral("brave")),
                                         *session.list().rowIdOfWord(QStringLiteral("abandon"))};
        QVERIFY(!session.list().rowIdOfWord(QStringLiteral("absent")));
        ReviewRound round(session.levels(), session.list(), RoundWords{ids},
                          [] { return QDateTime(QDate(2026, 2, 2), QTime(10, 0)); });
        QCOMPARE(fieldText(round.card().word, QStringLiteral("word")), QStringLiteral("abide"));
        round.reveal();
        QCOMPARE(round.answer(Answer::NotKnown), QString());
        round.reveal();
        QCOMPARE(round.answer(Answer::Known), QString());
        round.reveal();
        QCOMPARE(round.answer(Answer::Easy), QString());
        QVERIFY(round.isFinished());
        QCOMPARE(session.levels().levelCounts(), (LevelCounts{1, 0, 1})); // abide one, brave three, abandon none
        QCOMPARE(log.schedule().size(), 3);
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

QTEST_GUILESS_MAIN(TestReviewRound)
#include "tst_reviewround.moc"
