/*
 * Folds answers into per-word memory states: replaySchedule feeds review entries one by one to
 * scheduleAnswer, which advances the word's card through the shared memoryModel.
 */
#include "vocabulary/wordschedule.h"

#include <algorithm>

namespace kzw {

const fsrs::Scheduler& memoryModel() {
    static const fsrs::Scheduler model;
    return model;
}

fsrs::Rating ratingOf(Answer answer) {
    // The cast carries the number over unchanged, so both enums must keep matching values.
    return fsrs::Rating(int(answer));
}

ScheduledWord scheduleAnswer(const ScheduledWord* before, qint64 at, Answer answer) {
    ScheduledWord after = before ? *before : ScheduledWord{{}, at};
    const fsrs::Millis when = before ? std::max<fsrs::Millis>(at, before->card.lastReview) : at;
    after.card = memoryModel().next(after.card, when, ratingOf(answer));
    return after;
}

Schedule replaySchedule(const std::vector<LevelChange>& history) {
    Schedule schedule;
    for (const LevelChange& change : history) {
        if (change.source != LevelSource::Review)
            continue;
        const auto found = schedule.constFind(change.word);
        // Computed by value before the insert, which may rehash the table and invalidate found.
        const ScheduledWord next =
            scheduleAnswer(found == schedule.cend() ? nullptr : &*found, change.at.toMSecsSinceEpoch(), change.answer);
        schedule.insert(change.word, next);
    }
    return schedule;
}

} // namespace kzw
