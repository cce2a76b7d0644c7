#pragma once

#include "common/backgroundtask.h"
#include "vocabulary/bookentries.h"
#include "vocabulary/books.h"
#include "vocabulary/levelchange.h"
#include "vocabulary/productsettings.h"
#include "vocabulary/rowquery.h"
#include "vocabulary/wordentry.h"
#include "vocabulary/wordexport.h"
#include "vocabulary/wordschedule.h"
#include "vocabulary/wordstatements.h"

#include <QString>
#include <QVariant>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace kzw {

namespace sql {
class Database;
class Statement;
}
class ProgressLog;
class WordQuery;
struct LevelCounts;

// What a level write did: the change; for a review answer recorded in the history, the word's new
// schedule and whether it was the word's first answer; and when the level was written but its line
// in the history could not be, why (empty otherwise).
struct LevelWrite {
    LevelChange change;
    std::optional<ScheduledWord> schedule;
    bool firstAnswer = false;
    QString recordFailure;
};

// What the learner has of one word, wherever it is: its level (null: none) and its schedule.
struct WordMemory {
    QVariant level;
    std::optional<ScheduledWord> schedule;
};

// One book as the book menu shows it: its size and how far the learner is in it.
struct BookSummary {
    Book book;
    bool available = false; // its store is there (the learner's own book always is)
    int words = 0;
    int answered = 0; // words with a schedule, answered in any book
    int onLevel = 0;  // words on one of the three levels
};

// The learner's vocabulary for one run: both stores, the live word query over the word list and the
// product settings. Everything the word list offers goes through here; no widget code.
//
// Failures are StoreError exceptions with a Chinese text of the program's own, followed by the
// engine's detail where there is one.
class VocabularySession final {
public:
    VocabularySession(QString programFolder, QString settingsPassword);
    ~VocabularySession();
    VocabularySession(const VocabularySession&) = delete;
    VocabularySession& operator=(const VocabularySession&) = delete;

    // Starts opening xs.cfg on a worker thread: deriving its key takes a while, and the program can
    // build its application meanwhile. open() takes the result at its turn (or opens it then).
    void prepare();

    // Opens the learner's wd.cfg (beside the program, or the learner's own copy when the program's
    // folder is not the learner's to write: see learnerVocabulary) and runs the word query, then opens
    // xs.cfg and reads the settings in their stored order. Stops at the first failure and throws;
    // what was reached before stays open and read.
    void open();

    // The book open() opens; the default book unless set before open().
    void setBook(const Book& book) { m_book = book; }
    const Book& book() const { return m_book; }
    // The open book's short name: for the default book the product's own (`softshortname`, which
    // may be empty).
    QString bookName() const;
    // Opens `book` in place of the open one. Its levels are brought up to the history first (a word's
    // level is the same in every book), then the list shows the base statement over it. Throws
    // StoreError when the book cannot be opened; the open book stays open then.
    void switchBook(const Book& book);
    // Every book with its size and the learner's progress in it.
    std::vector<BookSummary> bookSummaries() const;

    // The word's level (the open book's when it holds the word, otherwise the history's latest) and
    // its schedule. Throws StoreError.
    WordMemory memoryOf(const QString& word) const;
    // Whether the learner's own book holds `word`.
    bool ownBookHolds(const QString& word) const;
    // Adds the word with row id `rowId` of the open book to the learner's own book, on disk when this
    // returns. Returns false when it was there already. Throws StoreError.
    bool addToOwnBook(qint64 rowId);
    // The same for entries from elsewhere (the dictionary), all in one transaction: on disk together
    // or not at all. `afterRow` runs after each row (for the kill harness). Returns how many were new.
    int addToOwnBook(const std::vector<BookEntry>& rows, const std::function<void()>& afterRow = {});
    // Takes `word` out of the learner's own book; its history stays. Returns whether it was there.
    bool removeFromOwnBook(const QString& word);
    // Both record the change in the history, for the learner's other computers. The own book's words
    // from before that are recorded once, by this (before the first sync).
    void seedOwnBookHistory();
    // Where a word another computer put into the own book gets its entry when no book here holds it
    // (the dictionary); without it, or when it finds nothing, the entry is the bare word.
    void setEntryFinder(std::function<std::optional<BookEntry>(const QString& word)> finder) {
        m_entryFinder = std::move(finder);
    }
    // Brings the stores up to what merges of other computers' events left in the history (see
    // ProgressLog::pendingCatchUp): the books' levels, the open book's at once, and the own book's
    // words. open() does it too, for a merge the end of a run cut off. Returns whether anything
    // changed (the list is re-run then). Throws StoreError.
    bool catchUpWithHistory();

    // Where the learner's own copy of the vocabulary goes when it is needed (learnerDataFolder()
    // unless set before open()).
    void setLearnerDataFolder(const QString& folder) { m_dataFolder = folder; }
    // The learner's level history (see ProgressLog), opened once for the session; set before open().
    // Without one, levels are written and recorded nowhere else.
    void setHistoryPath(const QString& path);
    // The history, or null without one.
    ProgressLog* history() const { return m_history.get(); }
    // The vocabulary file open() opened; empty before.
    const QString& vocabularyPath() const { return m_vocabularyPath; }

    const QString& programFolder() const { return m_folder; }
    const ProductSettings& settings() const { return m_settings; }
    WordQuery& wordQuery() const { return *m_query; }
    // Whether the word list is open (it is not after a failed open or a rejected statement).
    bool isListOpen() const;
    int rowCount() const;

    // The statement last chosen by letter (never with a level condition); empty until
    // adoptDesignStatement() or loadWordList() sets it.
    const WordStatement& baseStatement() const { return m_base; }
    // Makes the word query's current statement the base statement, as after a complete start.
    void adoptDesignStatement();

    // Re-runs the list for all words ("全部词汇") or one letter group and makes that the base
    // statement. Returns the new row count.
    int loadWordList(const QString& letter);
    // Re-runs the base statement restricted to one level, or to every word with a level (0).
    int filterByLevel(int color);
    // Re-runs the base statement restricted to the missed words (错题本): those answered "不认识"
    // in a review on one of the last 30 days (today and the 30 days before it), and those answered so
    // 8 times or more in all. Returns the new row count.
    int filterMissed(const QDateTime& now);
    // Writes the open list to the target's file in its kind. With no open list nothing is written
    // and the result says so.
    ExportResult exportList(const ExportTarget& target);
    // A list row's columns, read in one look-up. Throws when there is no such row.
    WordEntry entryAt(int row) const;

    // The same for a word of the whole vocabulary by its row id in the word table. Throws when there
    // is no such word.
    WordEntry entry(qint64 rowId) const;
    // The word table's row id of a list row, and of several.
    qint64 rowIdAt(int row) const;
    std::vector<qint64> rowIdsOf(const std::vector<int>& rows) const;
    // The row id of a word of the vocabulary (its first row when it appears twice).
    std::optional<qint64> rowIdOfWord(const QString& word) const;
    // Calls `visit` with each word of the whole vocabulary, in the list's order (row id), until it
    // returns false.
    void forEachWord(const std::function<bool(qint64 rowId, const QString& word)>& visit) const;

    // The one way a word's level changes: the word with row id `rowId` goes onto `level` (a colour
    // value; null: no level) by a command of the list's menu at `at`. First its line goes into the
    // history, then the level into the vocabulary, each on disk when this returns. A failed level
    // write takes the line back and throws StoreError: the word is as it was. When the line cannot
    // be written the level is written all the same, and the result says why. A level the word has
    // already changes nothing.
    LevelWrite setLevel(qint64 rowId, const QVariant& level, const QDateTime& at);
    // The same for a review answer: the level moves as the answer says (levelAfterAnswer), and the
    // line, with the word's new schedule, is written even when the level stays.
    LevelWrite answer(qint64 rowId, Answer grade, const QDateTime& at);
    // For the kill harness: called when a change's line is on disk and its level not yet written.
    void setBetweenWrites(std::function<void()> pause) { m_betweenWrites = std::move(pause); }
    // How many words of the whole vocabulary sit on each level (whatever the list shows).
    LevelCounts levelCounts() const;

private:
    // Records an own-book change in the history before the book is written; throws StoreError.
    void recordOwnBookChange(const QStringList& words, bool added);
    // The book has the change recorded for `words`: no longer pending in the history.
    void ownBookCaughtUp(const QStringList& words, bool added);
    // The entry a word another computer put into the own book gets here.
    BookEntry entryForOwnBook(const QString& word) const;
    // Writes a change: its line first, then the level (when it moves); see setLevel.
    LevelWrite write(qint64 rowId, LevelChange change);
    QString dataFolder() const;
    // Where the books' marks are kept: beside the history they are marks in (see BookMarks).
    QString bookMarksFolder() const;
    // The learner's own book: beside the history, like all the learner's own files (in the data
    // folder without a history).
    QString ownBookPath() const;
    // Opens a book's store for writing (the learner's copy, made when needed); sets `path`.
    std::unique_ptr<sql::Database> openBook(const Book& book, QString& path) const;
    // Brings the levels of `store` (holding `book`) up to the history: the lines written since the
    // book was last open, or all of them (and the default book's older levels) for a book never
    // opened before.
    void bringLevelsUp(sql::Database& store, const Book& book);
    // The levels of the default book (the only book before there were books): levels set before the
    // history live there alone until another book is opened.
    QHash<QString, QVariant> olderLevels() const;
    // Remembers that the open book's levels are up to the history's last line.
    void markBookSeen();
    // A connection to the learner's own book: the open one when it is the open book.
    sql::Database& ownBookStore(std::unique_ptr<sql::Database>& opened) const;
    // Re-runs the list's statement over the open store (after rows came or went).
    void reopenList();
    // The word's text and level by row id. Throws when there is no such word.
    std::pair<QString, QVariant> wordAndLevel(qint64 rowId) const;
    // A change cut off between its line and its level by the end of the last run is finished: the
    // history's last line is the only one that can be.
    void finishCutOffChange(sql::Database& store);

    QString m_folder;
    QString m_dataFolder;
    Book m_book = defaultBook();
    QString m_vocabularyPath;
    QString m_password;
    ProductSettings m_settings;
    WordStatement m_base;
    // Declared before the queries that read them, so they close last.
    std::unique_ptr<sql::Database> m_words;
    std::unique_ptr<sql::Database> m_settingsStore;
    mutable std::unique_ptr<sql::Statement> m_wordLookup; // rowIdOfWord's statement, made at first use
    std::unique_ptr<ProgressLog> m_history;
    std::function<void()> m_betweenWrites;
    std::function<std::optional<BookEntry>(const QString&)> m_entryFinder;
    // The early opening of xs.cfg (prepare()): its store or its failure, collected by open().
    BackgroundTask<std::unique_ptr<sql::Database>> m_preparing;
    std::unique_ptr<WordQuery> m_query;
    RowQuery m_css;
    RowQuery m_cfg;
};

// The text shown when an operation needs the word list and none is open.
QString noOpenListMessage();

} // namespace kzw
