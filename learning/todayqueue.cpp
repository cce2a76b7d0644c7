/*
 * Works out which words today's round holds and keeps that set current as answers come in.
 * TodayCount reads the schedule once into a sorted list of due words, then walks the vocabulary
 * for new ones; todayQueue() builds one, takes its queue and drops it, so both ways follow the
 * same rules. The day's bounds are fixed at construction from the zone of `now`, and answered()
 * tests against them, so a TodayCount serves one day and has to be rebuilt after midnight.
 */
#include "learning/todayqueue.h"

#include <QSet>
#include <QTimeZone>

#include <algorithm>

namespace kzw {

std::vector<qint64> TodayQueue::rowIds() const {
    std::vector<qint64> ids = due;
    ids.insert(ids.end(), fresh.begin(), fresh.end());
    return ids;
}

// Gives the first moment of the day, which is not 00:00 where a clock change skips midnight. A
// named zone needs the QTimeZone overload, since the time spec alone cannot say which zone; an
// offset is passed only for OffsetFromUTC.
QDateTime startOfDay(const QDate& day, const QDateTime& like) {
    if (like.timeSpec() == Qt::TimeZone)
        return day.startOfDay(like.timeZone());
    return day.startOfDay(like.timeSpec(), like.timeSpec() == Qt::OffsetFromUTC ? like.offsetFromUtc() : 0);
}

QDateTime inZoneOf(qint64 msecsSinceEpoch, const QDateTime& like) {
    if (like.timeSpec() == Qt::TimeZone)
        return QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch, like.timeZone());
    return QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch, like.timeSpec(),
                                          like.timeSpec() == Qt::OffsetFromUTC ? like.offsetFromUtc() : 0);
}

QDateTime nextMidnight(const QDateTime& now) {
    // Steps the date instead of adding 24 hours, because a day with a clock change can last 23 or
    // 25.
    return startOfDay(now.date().addDays(1), now);
}

TodayCount::TodayCount(const Schedule& schedule, VocabularyWords words, int newPerDay, const QDateTime& now,
                       int reviewLimit, const fsrs::Scheduler& model)
    : m_words(std::move(words))
    , m_startOfToday(startOfDay(now.date(), now).toMSecsSinceEpoch())
    , m_endOfToday(nextMidnight(now).toMSecsSinceEpoch()) {
    int introducedToday = 0;
    for (auto it = schedule.cbegin(); it != schedule.cend(); ++it) {
        if (it->card.due < m_endOfToday) {
            // Words no longer in the vocabulary are left out.
            if (const std::optional<qint64> id = m_words.rowIdOf(it.key()))
                m_due.push_back({it->card.due, it.key(), *id});
        }
        // Counted even when the word is not due or has left the vocabulary: its first answer still
        // used up part of today's allowance.
        if (it->firstAnswer >= m_startOfToday && it->firstAnswer < m_endOfToday)
            ++introducedToday;
    }
    if (reviewLimit > 0) {
        // Over the limit, the words best recalled now wait.
        std::vector<std::pair<double, const Due*>> reviews; // recall, word
        // The pointers into m_due hold because it is not changed until `waiting` has its own
        // copies of the words.
        for (const Due& due : m_due) {
            const fsrs::Card& card = schedule.value(due.word).card;
            if (card.state == fsrs::State::Review)
                reviews.emplace_back(model.retrievability(card, now.toMSecsSinceEpoch()), &due);
        }
        if (int(reviews.size()) > reviewLimit) {
            // Least recalled first: with a limit of 2 and recalls 0.9, 0.5 and 0.7, the word at
            // 0.9 waits.
            std::sort(reviews.begin(), reviews.end(), [](const auto& a, const auto& b) {
                return a.first != b.first ? a.first < b.first : earlier(*a.second, *b.second);
            });
            QSet<QString> waiting;
            for (size_t i = size_t(reviewLimit); i < reviews.size(); ++i)
                waiting.insert(reviews[i].second->word);
            std::erase_if(m_due, [&waiting](const Due& due) { return waiting.contains(due.word); });
        }
    }
    std::sort(m_due.begin(), m_due.end(), &TodayCount::earlier);

    // 10 a day with 3 introduced leaves 7; with 12 introduced it leaves 0. Zero must return here,
    // since the visitor below adds a word before it checks the size.
    const int allowance = std::max(0, newPerDay - introducedToday);
    if (allowance == 0)
        return;
    QSet<QString> taken;
    m_words.forEach([&](qint64 rowId, const QString& word) {
        if (!schedule.contains(word) && !taken.contains(word)) {
            taken.insert(word);
            m_fresh.push_back(rowId);
        }
        return int(m_fresh.size()) < allowance;
    });
}

TodayQueue TodayCount::queue() const {
    TodayQueue queue;
    queue.due.reserve(m_due.size());
    for (const Due& due : m_due)
        queue.due.push_back(due.rowId);
    queue.fresh = m_fresh;
    return queue;
}

void TodayCount::answered(const QString& word, const ScheduledWord& schedule, bool firstAnswer) {
    // The old entry goes first, so a word due again today is not held twice.
    std::erase_if(m_due, [&](const Due& due) { return due.word == word; });
    const std::optional<qint64> rowId = m_words.rowIdOf(word);
    const bool wasFresh = rowId && std::erase(m_fresh, *rowId) > 0;
    // A new word answered outside the round still counts against the day's new words: the last of
    // them gives way.
    const bool introducedToday =
        schedule.firstAnswer >= m_startOfToday && schedule.firstAnswer < m_endOfToday;
    if (firstAnswer && introducedToday && !wasFresh && !m_fresh.empty())
        m_fresh.pop_back();
    if (schedule.card.due < m_endOfToday && rowId) {
        const Due due{schedule.card.due, word, *rowId};
        // The binary search relies on m_due being sorted by earlier(), which inserting at this
        // place preserves.
        m_due.insert(std::upper_bound(m_due.begin(), m_due.end(), due, &TodayCount::earlier), due);
    }
}

TodayQueue todayQueue(const Schedule& schedule, const VocabularyWords& words, int newPerDay,
                      const QDateTime& now, int reviewLimit, const fsrs::Scheduler& model) {
    return TodayCount(schedule, words, newPerDay, now, reviewLimit, model).queue();
}

} // namespace kzw
