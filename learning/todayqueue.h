#pragma once

#include "vocabulary/wordschedule.h"

#include <QDateTime>

#include <functional>
#include <optional>
#include <vector>

namespace kzw {

// The vocabulary as today's queue reads it: a word's row id by its text, and every word in the
// list's order (the visit returns false to stop).
struct VocabularyWords {
    std::function<std::optional<qint64>(const QString& word)> rowIdOf;
    std::function<void(const std::function<bool(qint64 rowId, const QString& word)>& visit)> forEach;
};

// Today's round: the words due today, most overdue first, then new words.
struct TodayQueue {
    std::vector<qint64> due;   // row ids of the words whose due time falls before the next midnight
    std::vector<qint64> fresh; // row ids of words never answered, in the list's order

    int size() const { return int(due.size() + fresh.size()); }
    // The round's order: due words, then new ones.
    std::vector<qint64> rowIds() const;
};

// The queue at `now` (local time; a day ends at local midnight):
//  - due: every scheduled word due before the end of today, earliest due first (ties by word);
//    words no longer in the vocabulary are left out;
//  - new: the first words in list order that were never answered, as many as `newPerDay` less the
//    words first answered today (never below zero); a word listed twice is taken once;
//  - with a `reviewLimit` above 0, at most that many of the due words that are in review (not in
//    their learning steps): those `model` says are least recalled now; the rest wait for a later day.
TodayQueue todayQueue(const Schedule& schedule, const VocabularyWords& words, int newPerDay, const QDateTime& now,
                      int reviewLimit = 0, const fsrs::Scheduler& model = memoryModel());

// Today's round kept current answer by answer: made from the whole schedule once, then told each
// answer, so that following a round costs a look-up per answer instead of reading the schedule and
// the vocabulary again. At any moment of the same day it holds what todayQueue() would give.
class TodayCount {
public:
    TodayCount() = default;
    TodayCount(const Schedule& schedule, VocabularyWords words, int newPerDay, const QDateTime& now,
               int reviewLimit = 0, const fsrs::Scheduler& model = memoryModel());

    int size() const { return int(m_due.size() + m_fresh.size()); }
    TodayQueue queue() const;
    // A word answered today: its text, its schedule after the answer and whether that was its first
    // answer. It leaves the round, or moves to its new place when it is due again today; a new word
    // answered outside the round takes one new word's place.
    void answered(const QString& word, const ScheduledWord& schedule, bool firstAnswer);

private:
    struct Due {
        qint64 at;
        QString word;
        qint64 rowId;
    };
    static bool earlier(const Due& a, const Due& b) { return a.at != b.at ? a.at < b.at : a.word < b.word; }

    VocabularyWords m_words;
    std::vector<Due> m_due; // earliest first
    std::vector<qint64> m_fresh;
    qint64 m_startOfToday = 0;
    qint64 m_endOfToday = 0;
};

// The next local midnight after `now`, when today's queue changes by itself.
QDateTime nextMidnight(const QDateTime& now);
// The start of `day` and a moment, in the time zone (or offset) of `like`.
QDateTime startOfDay(const QDate& day, const QDateTime& like);
QDateTime inZoneOf(qint64 msecsSinceEpoch, const QDateTime& like);

} // namespace kzw
