#pragma once

#include "vocabulary/wordentry.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

namespace kzw {

class ProgressLog;
class VocabularySession;

// The learner's answer to one card: "认识", "不认识", "模糊" (known with effort) or "简单" (known at
// once). Their numbers are the memory model's grades.
enum class Answer { NotKnown = 1, Hard = 2, Known = 3, Easy = 4 };

// Whether the answer says the word was remembered (every answer but "不认识").
inline bool remembered(Answer answer) {
    return answer != Answer::NotKnown;
}

// The level a word moves to after an answer, as a colour value or null (no level):
//  - not known: level one, whatever it was;
//  - hard: the level stays as it is;
//  - known: one level lighter (one, two, three, then no level);
//  - easy: off every level at once.
// A word without a level stays without one on every answer but "不认识", and a colour that is none
// of the three levels is left as it is.
QVariant levelAfterAnswer(const QVariant& before, Answer answer);

// Where a level change came from: an answer in a review round or a command of the list's menu.
enum class LevelSource { Review, Menu };

// One level change as it was written. `answer` means something for review answers only.
struct LevelChange {
    QDateTime at;
    QString word;
    QVariant before; // the level before the change (null: none)
    QVariant after;  // the level after it
    Answer answer = Answer::Known;
    LevelSource source = LevelSource::Review;
};

// The list menu's level command: puts the current word on `color` (null: no level), written at once,
// and records the change in `log` (when there is one and the level moved) at time `at`. Throws
// StoreError when the level cannot be written. When only the record failed, the level stays written
// and the record's failure text is returned (empty otherwise).
QString setLevelByCommand(VocabularySession& session, ProgressLog* log, const QVariant& color,
                          const QDateTime& at);

// The order of a round's cards over `rows` rows: the list's order, or shuffled by `random`, which
// gives an index below its argument.
std::vector<int> reviewOrder(int rows, bool shuffled, const std::function<int(int)>& random = {});

// The words of a round, by their row ids in the word table (listed or not).
struct RoundWords {
    std::vector<qint64> rowIds;
};

// One review round: each card is a word, shown as its word until revealed, then answered. Every
// answer moves the word's level through the session's level write (durable once answer() returns)
// and is then recorded in the progress log, when there is one, which also schedules the word.
//
// The list must not change while the round runs; the round's dialog is modal.
class ReviewRound final {
public:
    // A round over rows of the session's word list.
    ReviewRound(VocabularySession& session, ProgressLog* log, const std::vector<int>& rows,
                std::function<QDateTime()> clock = &QDateTime::currentDateTime);
    // A round over words of the whole vocabulary (today's round).
    ReviewRound(VocabularySession& session, ProgressLog* log, RoundWords words,
                std::function<QDateTime()> clock = &QDateTime::currentDateTime);

    int size() const { return int(m_rowIds.size()); }
    // How many cards were answered; the current card's index while the round runs.
    int position() const { return m_position; }
    bool isFinished() const { return m_stopped || m_position >= size(); }
    // The current card's columns, read when asked. Throws StoreError when a value is missing.
    WordEntry card() const;
    bool isRevealed() const { return m_revealed; }
    void reveal();
    // Answers the revealed current card and moves on. A failed level write throws StoreError and
    // leaves the card current and unanswered. When only the log failed, the level is written, the
    // round moves on and the log's failure text is returned (empty otherwise).
    QString answer(Answer answer);
    // Ends the round before its last card.
    void stop() { m_stopped = true; }

    // Remembered ("认识", "模糊", "简单") and not remembered answers so far.
    int knownCount() const { return m_known; }
    int notKnownCount() const { return m_notKnown; }

private:
    VocabularySession& m_session;
    ProgressLog* m_log;
    std::vector<qint64> m_rowIds;
    std::function<QDateTime()> m_clock;
    int m_position = 0;
    bool m_revealed = false;
    bool m_stopped = false;
    int m_known = 0;
    int m_notKnown = 0;
};

} // namespace kzw
