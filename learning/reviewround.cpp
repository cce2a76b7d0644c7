/*
 * Orders the cards of a review round and steps through them by row id, reading each word from the
 * list only when card() is called. Every card has to pass reveal() before answer() accepts it. The
 * round's position and counts move only after LevelWriter has written.
 */
#include "learning/reviewround.h"

#include "vocabulary/storeerror.h"
#include "vocabulary/wordlist.h"

#include <QRandomGenerator>

#include <numeric>

namespace kzw {

std::vector<int> reviewOrder(int rows, bool shuffled, const std::function<int(int)>& random) {
    std::vector<int> order(std::max(rows, 0));
    std::iota(order.begin(), order.end(), 0);
    if (!shuffled)
        return order;
    const auto below =
        random ? random : [](int bound) { return int(QRandomGenerator::global()->bounded(bound)); };
    // Fisher-Yates: every order equally likely.
    for (int i = int(order.size()) - 1; i > 0; --i)
        std::swap(order[i], order[below(i + 1)]);
    return order;
}

ReviewRound::ReviewRound(LevelWriter& levels, const WordList& list, const std::vector<int>& rows,
                         std::function<QDateTime()> clock)
    : ReviewRound(levels, list, RoundWords{list.rowIdsOf(rows)}, std::move(clock)) {}

ReviewRound::ReviewRound(LevelWriter& levels, const WordList& list, RoundWords words,
                         std::function<QDateTime()> clock)
    : m_levels(levels)
    , m_list(list)
    , m_rowIds(std::move(words.rowIds))
    , m_clock(std::move(clock)) {}

WordEntry ReviewRound::card() const {
    if (isFinished())
        throw StoreError(QStringLiteral("复习已经结束"));
    return m_list.entry(m_rowIds[size_t(m_position)]);
}

void ReviewRound::reveal() {
    if (!isFinished())
        m_revealed = true;
}

QString ReviewRound::answer(Answer answer) {
    if (isFinished() || !m_revealed)
        return {};
    m_lastRowId = m_rowIds[size_t(m_position)];
    // This may throw, so position, revealed flag and counts change only afterwards and the same
    // card can be answered again.
    m_lastAnswer = m_levels.answer(m_lastRowId, answer, m_clock());
    ++m_position;
    m_revealed = false;
    ++(remembered(answer) ? m_known : m_notKnown);
    return m_lastAnswer->recordFailure;
}

} // namespace kzw
