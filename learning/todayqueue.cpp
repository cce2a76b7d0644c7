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
    return startOfDay(now.date().addDays(1), now);
}

TodayQueue todayQueue(const Schedule& schedule, const VocabularyWords& words, int newPerDay, const QDateTime& now) {
    const qint64 endOfToday = nextMidnight(now).toMSecsSinceEpoch();
    const qint64 startOfToday = startOfDay(now.date(), now).toMSecsSinceEpoch();

    struct Due {
        qint64 at;
        const QString* word;
    };
    std::vector<Due> due;
    int introducedToday = 0;
    for (auto it = schedule.cbegin(); it != schedule.cend(); ++it) {
        if (it->card.due < endOfToday)
            due.push_back({it->card.due, &it.key()});
        if (it->firstAnswer >= startOfToday && it->firstAnswer < endOfToday)
            ++introducedToday;
    }
    std::sort(due.begin(), due.end(),
              [](const Due& a, const Due& b) { return a.at != b.at ? a.at < b.at : *a.word < *b.word; });

    TodayQueue queue;
    queue.due.reserve(due.size());
    for (const Due& word : due) {
        if (const std::optional<qint64> id = words.rowIdOf(*word.word))
            queue.due.push_back(*id);
    }

    const int allowance = std::max(0, newPerDay - introducedToday);
    if (allowance == 0)
        return queue;
    QSet<QString> taken;
    words.forEach([&](qint64 rowId, const QString& word) {
        if (!schedule.contains(word) && !taken.contains(word)) {
            taken.insert(word);
            queue.fresh.push_back(rowId);
        }
        return int(queue.fresh.size()) < allowance;
    });
    return queue;
}

} // namespace kzw
