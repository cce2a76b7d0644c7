#pragma once

#include "common/backgroundtask.h"
#include "vocabulary/productsettings.h"
#include "vocabulary/review.h"
#include "vocabulary/rowquery.h"
#include "vocabulary/wordentry.h"
#include "vocabulary/wordexport.h"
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
class WordQuery;
struct LevelCounts;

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

    // Where the learner's own copy of the vocabulary goes when it is needed (learnerDataFolder()
    // unless set before open()).
    void setLearnerDataFolder(const QString& folder) { m_dataFolder = folder; }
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
    // Puts the current word on a level (a colour value) or takes it off (null), written at once,
    // and returns the change (its time and source left for the caller). Does nothing and returns
    // nothing when no list is open or the list is empty.
    std::optional<LevelChange> setCurrentLevel(const QVariant& color);
    // Writes the open list to the target's file in its kind; the list's current row ends on
    // ExportResult::lastRow.
    // With no open list nothing is written and the result says so.
    ExportResult exportList(const ExportTarget& target);
    // The current word's columns, read in one look-up. Throws when there is no current word.
    WordEntry currentWord() const;
    // The same for any row of the list.
    WordEntry entryAt(int row) const;

    // The same for a word of the whole vocabulary by its row id in the word table. Throws when there
    // is no such word.
    WordEntry entryWithId(qint64 rowId) const;
    // The word table's row ids of list rows.
    std::vector<qint64> rowIdsOf(const std::vector<int>& rows) const;
    // The row id of a word of the vocabulary (its first row when it appears twice).
    std::optional<qint64> rowIdOfWord(const QString& word) const;
    // Calls `visit` with each word of the whole vocabulary, in the list's order (row id), until it
    // returns false.
    void forEachWord(const std::function<bool(qint64 rowId, const QString& word)>& visit) const;

    // A review answer for one word of the vocabulary (by row id): its level moves as the answer says,
    // written at once like setCurrentLevel() (nothing is written when the level stays). A word the
    // list shows becomes the current row first. The time of the returned answer is left for the
    // caller.
    LevelChange answerWordWithId(qint64 rowId, Answer answer);
    // How many words of the whole vocabulary sit on each level (whatever the list shows).
    LevelCounts levelCounts() const;

private:
    QString m_folder;
    QString m_dataFolder;
    QString m_vocabularyPath;
    QString m_password;
    ProductSettings m_settings;
    WordStatement m_base;
    // Declared before the queries that read them, so they close last.
    std::unique_ptr<sql::Database> m_words;
    std::unique_ptr<sql::Database> m_settingsStore;
    mutable std::unique_ptr<sql::Statement> m_wordLookup; // rowIdOfWord's statement, made at first use
    // The early opening of xs.cfg (prepare()): its store or its failure, collected by open().
    BackgroundTask<std::unique_ptr<sql::Database>> m_preparing;
    std::unique_ptr<WordQuery> m_query;
    RowQuery m_css;
    RowQuery m_cfg;
};

// The text shown when an operation needs the word list and none is open.
QString noOpenListMessage();

} // namespace kzw
