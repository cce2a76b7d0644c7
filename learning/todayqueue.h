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
//    words first answered today (never below zero); a word listed twice is taken once.
TodayQueue todayQueue(const Schedule& schedule, const VocabularyWords& words, int newPerDay, const QDateTime& now);

// The next local midnight after `now`, when today's queue changes by itself.
QDateTime nextMidnight(const QDateTime& now);
// The start of `day` and a moment, in the time zone (or offset) of `like`.
QDateTime startOfDay(const QDate& day, const QDateTime& like);
QDateTime inZoneOf(qint64 msecsSinceEpoch, const QDateTime& like);

} // namespace kzw
