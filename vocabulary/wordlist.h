#pragma once

#include "vocabulary/wordentry.h"
#include "vocabulary/wordexport.h"
#include "vocabulary/wordstatements.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kzw {

namespace sql {
class Database;
class Statement;
}
class ProgressLog;
class WordQuery;

// The word query's statement as designed; three blanks after "select".
inline constexpr char16_t DesignWordStatement[] = u"select   * from word";

// The count text under the word column: the decimal row count followed by "个词条".
QString countText(int rows);

// The text shown when an operation needs the word list and none is open.
QString noOpenListMessage();

// The word list over the open book: the live word query, its statement chosen by letter and
// narrowed by level, its export, and the look-ups of rows and words. Failures are StoreError
// exceptions.
class WordList final {
public:
    WordList();
    ~WordList();
    WordList(const WordList&) = delete;
    WordList& operator=(const WordList&) = delete;

    // The learner's level history, for the missed words; null without one.
    void setHistory(const ProgressLog* history) { m_history = history; }

    // Runs the current statement over `store` (the open book).
    void showOver(sql::Database& store);
    // Runs the base statement over `store`, another book opened in place of the one shown.
    void showBookOver(sql::Database& store);
    // Re-runs the current statement (after rows came or went).
    void reopen();

    // The live query the list's grid shows.
    WordQuery& query() { return *m_query; }
    const WordQuery& query() const { return *m_query; }
    // Whether the word list is open (it is not after a failed open or a rejected statement).
    bool isOpen() const;
    int rowCount() const;

    // The statement last chosen by letter (never with a level condition); empty until
    // adoptDesignStatement() or load() sets it.
    const WordStatement& baseStatement() const { return m_base; }
    // Makes the word query's current statement the base statement, as after a complete start.
    void adoptDesignStatement();
    // Re-runs the list for all words ("全部词汇") or one letter group and makes that the base
    // statement. Returns the new row count.
    int load(const QString& letter);
    // Re-runs the base statement restricted to one level, or to every word with a level (0), or to
    // the missed words (level::Missed, see filterMissed). Returns the new row count.
    int filterByLevel(int color);
    // Re-runs the base statement restricted to the missed words (错题本): those answered "不认识"
    // in a review on one of the last 30 days (today and the 30 days before it), and those answered so
    // 8 times or more in all. Returns the new row count.
    int filterMissed(const QDateTime& now);
    // Writes the open list to the target's file in its kind. With no open list nothing is written
    // and the result says so.
    ExportResult exportTo(const ExportTarget& target);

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
    // A row's level was written: the list shows it from the store again.
    void rowWritten(qint64 rowId);

private:
    sql::Database* m_store = nullptr;
    const ProgressLog* m_history = nullptr;
    WordStatement m_base;
    std::unique_ptr<WordQuery> m_query;
    mutable std::unique_ptr<sql::Statement> m_wordLookup; // rowIdOfWord's statement, made at first use
};

} // namespace kzw
