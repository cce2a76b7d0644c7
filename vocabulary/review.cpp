/*
 * Turns a learner's answer or menu command into a level write and a history entry. A round holds a
 * list of row ids and a position: card() reads the word there, reveal() unlocks it, and answer()
 * writes the level, moves on and then appends to the log. In both paths the level is written
 * before the log, so a log failure costs only the history entry and is handed back as text.
 */
#include "vocabulary/review.h"

#include "vocabulary/levels.h"
#include "vocabulary/progresslog.h"
#include "vocabulary/storeerror.h"
#include "vocabulary/vocabularysession.h"
#include "vocabulary/wordstatements.h"

#include <QRandomGenerator>

#include <numeric>

namespace kzw {

QVariant levelAfterAnswer(const QVariant& before, Answer answer) {
    if (answer == Answer::NotKnown)
        return level::One;
    const int number = levelNumber(before);
    if (number == 0 || answer == Answer::Hard)
        return before; // no level stays none; a colour we do not know is left alone
    if (answer == Answer::Easy || number == 3)
        return QVariant();
    // Known takes 1 to 2 and 2 to 3; 3 has already left above with no level.
    return levelColor(number + 1);
}

std::vector<int> reviewOrder(int rows, bool shuffled, const std::function<int(int)>& random) {
    // A negative count gives an empty order.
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

ReviewRound::ReviewRound(VocabularySession& session, ProgressLog* log, const std::vector<int>& rows,
                         std::function<QDateTime()> clock)
    : ReviewRound(session, log, RoundWords{session.rowIdsOf(rows)}, std::move(clock)) {}

ReviewRound::ReviewRound(VocabularySession& session, ProgressLog* log, RoundWords words,
                         std::function<QDateTime()> clock)
    : m_session(session)
    , m_log(log)
    , m_rowIds(std::move(words.rowIds))
    , m_clock(std::move(clock)) {}

WordEntry ReviewRound::card() const {
    if (isFinished())
        throw StoreError(QStringLiteral("复习已经结束"));
    return m_session.entryWithId(m_rowIds[size_t(m_position)]);
}

void ReviewRound::reveal() {
    if (!isFinished())
        m_revealed = true;
}

QString setLevelByCommand(VocabularySession& session, ProgressLog* log, const QVariant& color,
                          const QDateTime& at) {
    std::optional<LevelChange> change = session.setCurrentLevel(color);
    // Choosing the level the word already has leaves no history entry.
    if (!change || !log || sameLevel(change->before, change->after))
        return {};
    change->at = at;
    change->source = LevelSource::Menu;
    try {
        log->append(*change);
    } catch (const StoreError& error) {
        return error.message();
    }
    return {};
}

QString ReviewRound::answer(Answer answer) {
    if (isFinished() || !m_revealed)
        return {};
    // This may throw, so it comes before every change to the round's own state.
    LevelChange written = m_session.answerWordWithId(m_rowIds[size_t(m_position)], answer);
    written.at = m_clock();
    // The round moves on before the log is tried: the level is already written, and a failed
    // append must not let the card be answered twice.
    ++m_position;
    m_revealed = false;
    ++(remembered(answer) ? m_known : m_notKnown);
    if (!m_log)
        return {};
    try {
        m_log->append(written);
    } catch (const StoreError& error) {
        return error.message();
    }
    return {};
}

} // namespace kzw
