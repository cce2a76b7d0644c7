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
    if (number == 0)
        return before; // no level stays none; a colour we do not know is left alone
    return number == 3 ? QVariant() : QVariant(levelColor(number + 1));
}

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

ReviewRound::ReviewRound(VocabularySession& session, ProgressLog* log, std::vector<int> rows,
                         std::function<QDateTime()> clock)
    : m_session(session)
    , m_log(log)
    , m_rows(std::move(rows))
    , m_clock(std::move(clock)) {}

WordEntry ReviewRound::card() const {
    if (isFinished())
        throw StoreError(QStringLiteral("复习已经结束"));
    return m_session.entryAt(m_rows[m_position]);
}

void ReviewRound::reveal() {
    if (!isFinished())
        m_revealed = true;
}

QString setLevelByCommand(VocabularySession& session, ProgressLog* log, const QVariant& color,
                          const QDateTime& at) {
    std::optional<LevelChange> change = session.setCurrentLevel(color);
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
    LevelChange written = m_session.answerWord(m_rows[m_position], answer);
    written.at = m_clock();
    ++m_position;
    m_revealed = false;
    ++(answer == Answer::Known ? m_known : m_notKnown);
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
