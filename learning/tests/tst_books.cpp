// Word books: switching the open book, one level per word across books, one schedule across books,
// the learner's own book and the missed words.
#include "learning/todayqueue.h"
#include "testsupport/fixtures.h"
#include "testsupport/levelchanges.h"
#include "vocabulary/progresslog.h"
#include "vocabulary/sqlite.h"
#include "vocabulary/storeerror.h"
#include "vocabulary/vocabularysession.h"
#include "vocabulary/wordquery.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace kzw;
using namespace kzw::test;

Q_DECLARE_METATYPE(kzw::Answer)

namespace {

// A fixed moment, so the results do not depend on the day the tests run; at midday, the seconds
// the tests add stay within the same day.
const QDateTime Noon(QDate(2026, 3, 1), QTime(12, 0));

// A file that cannot be opened gives an empty array, which no real digest equals, as SHA-256 gives
// 32 bytes even for an empty file.
QByteArray digest(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

} // namespace

// The tests open real sessions on files in a temporary folder and check what the list, the books
// and the history then hold. They look up a word's row id again after a switch, as the list then
// shows another book.
class TestBooks : public QObject {
    Q_OBJECT
private slots:
    // A program folder with the CET-6 book (wd.cfg), a CET-4 book that shares "abandon" and "abide"
    // with it, and a GRE book that shares nothing.
    void init() {
        // Runs before each test and each data row; assigning the new folder deletes the one
        // before, so nothing carries over.
        m_dir = std::make_unique<QTemporaryDir>();
        writeStores(m_dir->path(), {word("abandon"), word("abide"), word("ability"), word("zone")});
        QDir(m_dir->path()).mkpath("books");
        writeWordFile(m_dir->filePath("books/cet4.cfg"), {word("abandon"), word("abide"), word("bake")});
        writeWordFile(m_dir->filePath("books/gre.cfg"), {word("abase"), word("abate")});
    }

    void aSwitchShowsTheOtherBook_data() {
        QTest::addColumn<QString>("letter");
        QTest::addColumn<QString>("book");
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QString>("name");
        QTest::newRow("all words, 四级") << "全部词汇" << "cet4" << QStringList{"abandon", "abide", "bake"} << "四级";
        QTest::newRow("letter A, 四级") << "A" << "cet4" << QStringList{"abandon", "abide"} << "四级";
        QTest::newRow("letter Z, GRE") << "Z" << "gre" << QStringList{} << "GRE";
        QTest::newRow("back to 六级") << "全部词汇" << "cet6" << QStringList{"abandon", "abide", "ability", "zone"}
                                    << "六级";
    }
    void aSwitchShowsTheOtherBook() {
        QFETCH(QString, letter);
        QFETCH(QString, book);
        QFETCH(QStringList, words);
        QFETCH(QString, name);
        auto session = openSession();
        // The letter is loaded before the switch and not again, so the switch itself must keep it:
        // A in the CET-4 book gives "abandon" and "abide" but not "bake".
        session->list().load(letter);
        switchBook(session->shelf(), session->list(), *bookById(book));
        QCOMPARE(session->shelf().book().id, book);
        QCOMPARE(session->bookName(), name);
        QCOMPARE(listWords(*session), words);
        QCOMPARE(session->list().rowCount(), int(words.size()));
    }

    // A level set in one book is the word's level in every book that holds it, and stays so after a
    // restart in either book.
    void aLevelSetInOneBookShowsInAnother() {
        {
            // The block ends this session before the restart below, so the second session can know
            // the levels only from the files.
            auto session = openSession();
            session->levels().setLevel(*session->list().rowIdOfWord("abide"), Two, Noon);
            switchBook(session->shelf(), session->list(), *bookById("cet4"));
            QCOMPARE(levelName(levelOf(*session, "abide")), levelName(Two));
            QCOMPARE(levelName(levelOf(*session, "abandon")), levelName(None));
            // A missed answer lifts a word without a level to level one. The step after it takes a
            // level away, so that clearing one is checked across books too.
            session->levels().answer(*session->list().rowIdOfWord("abandon"), Answer::NotKnown, Noon.addSecs(60));
            session->levels().setLevel(*session->list().rowIdOfWord("abide"), None, Noon.addSecs(120));
            switchBook(session->shelf(), session->list(), defaultBook());
            QCOMPARE(levelName(levelOf(*session, "abandon")), levelName(One));
            QCOMPARE(levelName(levelOf(*session, "abide")), levelName(None));
            session->levels().setLevel(*session->list().rowIdOfWord("abide"), Three, Noon.addSecs(180));
        }
        auto restarted = openSession(bookById("cet4"));
        QCOMPARE(levelName(levelOf(*restarted, "abandon")), levelName(One));
        QCOMPARE(levelName(levelOf(*restarted, "abide")), levelName(Three));
        // Three level settings and one answer make the 4; switching books and reopening add no
        // line.
        QCOMPARE(int(ProgressLog(historyPath()).history().size()), 4); // nothing written twice
    }

    // A word answered in one book has its schedule: no other book offers it as new.
    void aWordAnsweredInOneBookIsNotNewInAnother() {
        auto session = openSession(bookById("cet4"));
        session->levels().answer(*session->list().rowIdOfWord("abandon"), Answer::Known, Noon);
        switchBook(session->shelf(), session->list(), defaultBook());
        // Both functions hold the session by reference and ask its list when called, so they see
        // the book open at that moment.
        const VocabularyWords words{[&](const QString& word) { return session->list().rowIdOfWord(word); },
                                    [&](const auto& visit) { session->list().forEachWord(visit); }};
        // The 20 is well above the three words left, so a cap on new words cannot be what keeps
        // "abandon" out.
        const TodayQueue queue = TodayCount(session->history()->schedule(), words, 20, Noon.addDays(1)).queue();
        QStringList fresh;
        for (const qint64 rowId : queue.fresh)
            fresh << session->list().entry(rowId).word.value.toString();
        QCOMPARE(fresh, (QStringList{"abide", "ability", "zone"}));
    }

    // The vocabulary and history of the version before books keep every level and line: the default
    // book opens as it was, and a book opened for the first time takes the older levels too.
    void anEarlierVersionsDataKeepsEverything() {
        // Only "zone" gets a history line below; the levels of "abandon" and "abide" stand in the
        // word file alone, so both sources of older levels are covered.
        writeStores(m_dir->path(), {word("abandon", One), word("abide", Three), word("ability"), word("zone", Two)});
        ProgressLog(historyPath()).append({Noon.addDays(-2), "zone", None, Two, Answer::Known, LevelSource::Menu});
        // Taken before the session opens, so that any byte changed by opening shows as another
        // digest.
        const QByteArray history = digest(historyPath());
        const QByteArray vocabulary = digest(m_dir->filePath("wd.cfg"));
        {
            auto session = openSession();
            QCOMPARE(digest(historyPath()), history);
            QCOMPARE(digest(m_dir->filePath("wd.cfg")), vocabulary);
            QCOMPARE(levelName(levelOf(*session, "abandon")), levelName(One));
            QCOMPARE(levelName(levelOf(*session, "zone")), levelName(Two));
            switchBook(session->shelf(), session->list(), *bookById("cet4"));
            QCOMPARE(levelName(levelOf(*session, "abandon")), levelName(One)); // set before the history
            QCOMPARE(levelName(levelOf(*session, "abide")), levelName(Three));
            QCOMPARE(levelName(levelOf(*session, "bake")), levelName(None));
            switchBook(session->shelf(), session->list(), defaultBook());
            QCOMPARE(levelName(levelOf(*session, "abide")), levelName(Three));
        }
        // Checked again with the session gone, so a write made while switching or closing would
        // show too.
        QCOMPARE(digest(historyPath()), history);
        QCOMPARE(ProgressLog(historyPath()).history().size(), 1u);
    }

    void theBookMenuCountsProgress() {
        auto session = openSession();
        session->levels().answer(*session->list().rowIdOfWord("abandon"), Answer::NotKnown, Noon); // level one
        // A new word answered as known gets no level, so "zone" counts as answered only, while
        // "ability", given its level without an answer, counts as on a level only.
        session->levels().answer(*session->list().rowIdOfWord("zone"), Answer::Known, Noon);
        session->levels().setLevel(*session->list().rowIdOfWord("ability"), Two, Noon);
        session->ownBook().add(*session->list().rowIdOfWord("abandon"));
        QStringList seen;
        for (const BookSummary& summary : session->shelf().summaries()) {
            if (summary.available)
                seen << QStringLiteral("%1 %2/%3/%4")
                            .arg(summary.book.id)
                            .arg(summary.words)
                            .arg(summary.answered)
                            .arg(summary.onLevel);
        }
        // The numbers are words, answered and on a level. For cet6 the answered two are "abandon"
        // and "zone", the two on a level "abandon" and "ability"; of these, cet4 and the own book
        // hold only "abandon".
        QCOMPARE(seen, (QStringList{"cet6 4/2/2", "cet4 3/1/1", "gre 2/0/0", "mine 1/1/1"}));
    }

    // Adding and removing change the learner's own book only; the word's history stays.
    void addingAndRemovingKeepTheHistory() {
        auto session = openSession();
        const qint64 abide = *session->list().rowIdOfWord("abide");
        session->levels().answer(abide, Answer::NotKnown, Noon);
        QVERIFY(!session->ownBook().holds("abide"));
        QVERIFY(session->ownBook().add(abide));
        QVERIFY(!session->ownBook().add(abide)); // once only
        QVERIFY(session->ownBook().holds("abide"));
        QVERIFY((QFile::permissions(dataPath("mine.cfg")) & (QFile::ReadGroup | QFile::ReadOther)) == 0);
        switchBook(session->shelf(), session->list(), ownBook());
        QCOMPARE(listWords(*session), QStringList{"abide"});
        QCOMPARE(levelName(levelOf(*session, "abide")), levelName(One)); // its level came along
        // The word is at level one from the earlier answer, and knowing it now lifts it to two,
        // which the last check finds in the default book.
        session->levels().answer(*session->list().rowIdOfWord("abide"), Answer::Known, Noon.addSecs(60));
        QVERIFY(session->ownBook().remove("abide"));
        QVERIFY(!session->ownBook().remove("abide"));
        QCOMPARE(session->list().rowCount(), 0);
        const auto lines = ProgressLog(historyPath()).history();
        // The two lines are the two answers; adding to the book and removing from it leave no line
        // among the level changes.
        QCOMPARE(lines.size(), 2u);
        QVERIFY(ProgressLog(historyPath()).schedule().contains("abide"));
        switchBook(session->shelf(), session->list(), defaultBook());
        QCOMPARE(levelName(levelOf(*session, "abide")), levelName(Two)); // the answer in the own book
    }

    // An own-book change the history cannot take (here: another connection holds it locked) is not
    // made, and says so: it would never reach the learner's other computers.
    void aChangeTheHistoryRefusesIsNotMade() {
        auto session = openSession();
        // Added before the lock, so that the removal below has a word it could really take out.
        session->ownBook().add(*session->list().rowIdOfWord("abide"));
        sql::Database other(historyPath(), sql::Database::Mode::OpenExisting);
        // SQLite's exclusive transaction keeps other connections from writing until it ends, so
        // the session's own write to the history fails.
        other.exec(QStringLiteral("begin exclusive"));
        QVERIFY_THROWS_EXCEPTION(StoreError, session->ownBook().add(*session->list().rowIdOfWord("zone")));
        QVERIFY_THROWS_EXCEPTION(StoreError, session->ownBook().remove("abide"));
        other.exec(QStringLiteral("rollback"));
        QVERIFY(!session->ownBook().holds("zone"));
        QVERIFY(session->ownBook().holds("abide"));
        // No refused change may be left waiting in the history to be carried out later.
        QCOMPARE(ProgressLog(historyPath()).pendingCatchUp().ownBook.size(), 0);
    }

    // Words the book already holds are skipped and not counted, and new ones take the level they
    // have in other books.
    void anImportAddsWhatIsNew() {
        auto session = openSession();
        session->levels().setLevel(*session->list().rowIdOfWord("zone"), One, Noon);
        session->ownBook().add(*session->list().rowIdOfWord("abide"));
        const std::vector<BookEntry> entries{{"abide", "v. 忍受", "<p/>", "A", {}},
                                             {"zone", "n. 地带", "<p/>", "Z", {}},
                                             {"zeal", "n. 热情", "<p/>", "Z", {}}};
        QCOMPARE(session->ownBook().add(entries), 2);
        switchBook(session->shelf(), session->list(), ownBook());
        QCOMPARE(levelName(levelOf(*session, "zone")), levelName(One));
        // An import into the open book: its rows come with their levels at once.
        session->levels().setLevel(*session->list().rowIdOfWord("zone"), Three, Noon.addSecs(60));
        switchBook(session->shelf(), session->list(), defaultBook());
        session->levels().setLevel(*session->list().rowIdOfWord("ability"), Two, Noon.addSecs(120));
        switchBook(session->shelf(), session->list(), ownBook());
        // Only "ability" is new. The entry for "zone" has empty texts and must count for nothing,
        // and the word's level must stay at three.
        QCOMPARE(session->ownBook().add({{"ability", "n. 能力", "<p/>", "A", {}}, {"zone", "", "", "Z", {}}}), 1);
        // The words stand in the order they were added, not by letter: the second import puts
        // "ability" last.
        QCOMPARE(listWords(*session), (QStringList{"abide", "zone", "zeal", "ability"}));
        QCOMPARE(levelName(levelOf(*session, "zone")), levelName(Three));
        QCOMPARE(levelName(levelOf(*session, "ability")), levelName(Two));
    }

    // The missed words: answered "不认识" today or on one of the 30 days before, or 8 times in all.
    void theMissedWords_data() {
        // The rows sit on both sides of each limit: 30 and 31 days, 7 and 8 failures. The
        // "failures" column counts answers of the given kind, so the last row has three answers of
        // Hard, none of which is a miss.
        QTest::addColumn<int>("daysAgo");
        QTest::addColumn<int>("failures");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<bool>("missed");
        QTest::newRow("today") << 0 << 1 << Answer::NotKnown << true;
        QTest::newRow("30 days ago") << 30 << 1 << Answer::NotKnown << true;
        QTest::newRow("31 days ago") << 31 << 1 << Answer::NotKnown << false;
        QTest::newRow("7 failures long ago") << 100 << 7 << Answer::NotKnown << false;
        QTest::newRow("8 failures long ago") << 100 << 8 << Answer::NotKnown << true;
        QTest::newRow("known with effort today") << 0 << 3 << Answer::Hard << false;
    }
    void theMissedWords() {
        QFETCH(int, daysAgo);
        QFETCH(int, failures);
        QFETCH(Answer, answer);
        QFETCH(bool, missed);
        std::vector<LevelChange> lines;
        // One answer a day, going back from the newest: 8 failures from 100 days ago fall on days
        // 100 to 107, all outside the 30 days, so only their number can make the word missed.
        for (int i = 0; i < failures; ++i)
            lines.push_back({Noon.addDays(-daysAgo - i), "abide", None, One, answer});
        // Another word taken off its level by the menu today is never a missed word.
        lines.push_back({Noon, "zone", One, None, Answer::Known, LevelSource::Menu});
        // Written before the session opens, so the session finds these lines as existing history.
        ProgressLog(historyPath()).append(lines);
        auto session = openSession();
        const int rows = session->list().filterMissed(Noon);
        QCOMPARE(listWords(*session), missed ? QStringList{"abide"} : QStringList{});
        QCOMPARE(rows, missed ? 1 : 0);
    }

private:
    QString dataPath(const QString& name) const { return m_dir->filePath("data/" + name); }
    QString historyPath() const { return dataPath("progress.db"); }

    // Opens a session on the test's files, in the given book or, without one, the default book,
    // and loads the whole list. Folder, history and book are set before open(), so that it starts
    // with them.
    std::unique_ptr<VocabularySession> openSession(const Book* book = nullptr) const {
        auto session = std::make_unique<VocabularySession>(m_dir->path(), QString::fromLatin1(TestPassword));
        session->shelf().setLearnerDataFolder(m_dir->filePath("data"));
        session->setHistoryPath(historyPath());
        if (book)
            session->shelf().setBook(*book);
        session->open();
        session->list().load(QStringLiteral("全部词汇"));
        return session;
    }

    static QStringList listWords(const VocabularySession& session) {
        QStringList words;
        for (int row = 0; row < session.list().rowCount(); ++row)
            words << session.list().entryAt(row).word.value.toString();
        return words;
    }

    // Looks through the loaded rows, so the word must belong to the open book and the loaded
    // letter. The level is the one the list shows, not one read from the history.
    static QVariant levelOf(const VocabularySession& session, const QString& word) {
        for (int row = 0; row < session.list().rowCount(); ++row) {
            if (session.list().entryAt(row).word.value.toString() == word)
                return session.list().query().valueAt(row, "color").value;
        }
        return QStringLiteral("not in the list");
    }

    std::unique_ptr<QTemporaryDir> m_dir;
};

// No widgets are made, so the tests run without a display.
QTEST_GUILESS_MAIN(TestBooks)
#include "tst_books.moc"
