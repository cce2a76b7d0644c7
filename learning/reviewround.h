#pragma once

#include "vocabulary/levelchange.h"
#include "vocabulary/levelwriter.h"
#include "vocabulary/wordentry.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

namespace kzw {

class WordList;

// The order of a round's cards over `rows` rows: the list's order, or shuffled by `random`, which
// gives an index below its argument.
std::vector<int> reviewOrder(int rows, bool shuffled, const std::function<int(int)>& random = {});

// The words of a round, by their row ids in the word table (listed or not).
struct RoundWords {
    std::vector<qint64> rowIds;
};

// One review round: each card is a word, shown as its word until revealed, then answered. Every
// answer goes through the one level write (LevelWriter::answer): the line in the
// history with the word's new schedule, and the level, both durable once answer() returns.
//
// The list must not change while the round runs; the round's dialog is modal.
class ReviewRound final {
public:
    // A round over rows of the word list.
    ReviewRound(LevelWriter& levels, const WordList& list, const std::vector<int>& rows,
                std::function<QDateTime()> clock = &QDateTime::currentDateTime);
    // A round over words of the whole vocabulary (today's round).
    ReviewRound(LevelWriter& levels, const WordList& list, RoundWords words,
                std::function<QDateTime()> clock = &QDateTime::currentDateTime);

    int size() const { return int(m_rowIds.size()); }
    // How many cards were answered; the current card's index while the round runs.
    int position() const { return m_position; }
    bool isFinished() const { return m_stopped || m_position >= size(); }
    // The current card's columns, read when asked. Throws StoreError when a value is missing.
    WordEntry card() const;
    // The current card's row id in the word table (while the round runs).
    qint64 currentRowId() const { return m_rowIds.at(std::size_t(m_position)); }
    bool isRevealed() const { return m_revealed; }
    void reveal();
    // Answers the revealed current card and moves on. A failed level write throws StoreError and
    // leaves the card current and unanswered. When only the history failed, the level is written,
    // the round moves on and the history's failure text is returned (empty otherwise).
    QString answer(Answer answer);
    // The last answer written, and its word's row id (nothing before the first answer).
    const std::optional<LevelWrite>& lastAnswer() const { return m_lastAnswer; }
    qint64 lastRowId() const { return m_lastRowId; }
    // Ends the round before its last card.
    void stop() { m_stopped = true; }

    // Remembered ("认识", "模糊", "简单") and not remembered answers so far.
    int knownCount() const { return m_known; }
    int notKnownCount() const { return m_notKnown; }

private:
    LevelWriter& m_levels;
    const WordList& m_list;
    std::optional<LevelWrite> m_lastAnswer;
    qint64 m_lastRowId = 0;
    std::vector<qint64> m_rowIds;
    std::function<QDateTime()> m_clock;
    int m_position = 0;
    bool m_revealed = false;
    bool m_stopped = false;
    int m_known = 0;
    int m_notKnown = 0;
};

} // namespace kzw
