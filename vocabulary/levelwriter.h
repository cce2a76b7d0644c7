#pragma once

#include "vocabulary/levelchange.h"
#include "vocabulary/wordschedule.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace kzw {

class BookShelf;
class ProgressLog;
class WordList;

// How many words sit on each level.
struct LevelCounts {
    int one = 0;
    int two = 0;
    int three = 0;

    // Adds `delta` words to level `number` (1 to 3); any other number changes nothing.
    void add(int number, int delta);

    friend bool operator==(const LevelCounts&, const LevelCounts&) = default;
};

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

// The one way a word's level changes, and the reads of levels: the open book's level column and the
// history's line, written in that order's reverse (see setLevel). Failures are StoreError exceptions.
class LevelWriter final {
public:
    LevelWriter(BookShelf& shelf, WordList& list);

    // The learner's level history; null without one (levels are then written to the book alone).
    void setHistory(ProgressLog* history) { m_history = history; }

    // The word with row id `rowId` of the open book goes onto `level` (a colour value; null: no
    // level) by a command of the list's menu at `at`. First its line goes into the history, then
    // the level into the book, each on disk when this returns. A failed level write takes the line
    // back and throws StoreError: the word is as it was. When the line cannot be written the level
    // is written all the same, and the result says why. A level the word has already changes
    // nothing.
    LevelWrite setLevel(qint64 rowId, const QVariant& level, const QDateTime& at);
    // The same for a review answer: the level moves as the answer says (levelAfterAnswer), and the
    // line, with the word's new schedule, is written even when the level stays.
    LevelWrite answer(qint64 rowId, Answer grade, const QDateTime& at);
    // For the kill harness: called when a change's line is on disk and its level not yet written.
    void setBetweenWrites(std::function<void()> pause) { m_betweenWrites = std::move(pause); }

    // The word's level (the open book's when it holds the word, otherwise the history's latest) and
    // its schedule. Throws StoreError.
    WordMemory memoryOf(const QString& word) const;
    // How many words of the open book sit on each level (whatever the list shows).
    LevelCounts levelCounts() const;

private:
    // The word's text and level by row id. Throws when there is no such word.
    std::pair<QString, QVariant> wordAndLevel(qint64 rowId) const;
    // Writes a change: its line first, then the level (when it moves); see setLevel.
    LevelWrite write(qint64 rowId, LevelChange change);

    BookShelf& m_shelf;
    WordList& m_list;
    ProgressLog* m_history = nullptr;
    std::function<void()> m_betweenWrites;
};

} // namespace kzw
