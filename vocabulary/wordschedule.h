#pragma once

#include "vocabulary/levelchange.h"
#include "vocabulary/schedule/fsrs.h"

#include <QHash>
#include <QString>

#include <vector>

namespace kzw {

// One word's place in the learner's schedule: its memory state and when it was first answered.
struct ScheduledWord {
    fsrs::Card card;
    qint64 firstAnswer = 0; // milliseconds since 1970, UTC

    friend bool operator==(const ScheduledWord&, const ScheduledWord&) = default;
};

// Every answered word's schedule, by word.
using Schedule = QHash<QString, ScheduledWord>;

// The memory model the schedule uses: default parameters, a requested retention of 0.9.
const fsrs::Scheduler& memoryModel();

// The memory model's grade of an answer: "不认识" Again, "模糊" Hard, "认识" Good, "简单" Easy.
fsrs::Rating ratingOf(Answer answer);

// The word's schedule after an answer at `at`. An answer timed before the word's last one (the
// clock was set back) counts as given at the moment of the last one.
ScheduledWord scheduleAnswer(const ScheduledWord* before, qint64 at, Answer answer);

// The schedule the review answers of a history give, replayed in order (menu commands schedule
// nothing). The stored schedule is always this replay of the stored history.
Schedule replaySchedule(const std::vector<LevelChange>& history);

} // namespace kzw
