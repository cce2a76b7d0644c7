#pragma once

#include "vocabulary/levelchange.h"
#include "vocabulary/schedule/fsrs.h"
#include "vocabulary/schedule/optimizer.h"

#include <QHash>
#include <QString>

#include <optional>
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

// The memory model with its default parameters and a requested retention of 0.9: the schedule's
// until the learner's own answers have fitted it (see ProgressLog::memoryParameters).
const fsrs::Scheduler& memoryModel();
// The model with parameters `w`, the same retention.
fsrs::Scheduler memoryModelWith(const fsrs::Weights& w);

// The parameters as the history and the sync keep them: 21 numbers, each as written by
// QString::number(value, 'g', 17), which reads back to the same double; separated by commas.
QString weightsText(const fsrs::Weights& w);
// The parameters `text` holds, when it is 21 finite numbers each within its bounds.
std::optional<fsrs::Weights> weightsFrom(const QString& text);
// The model the parameters are fitted for, as a parameters event names it.
inline const QString ModelName = QStringLiteral("fsrs6");

// The memory model's grade of an answer: "不认识" Again, "模糊" Hard, "认识" Good, "简单" Easy.
fsrs::Rating ratingOf(Answer answer);

// The word's schedule after an answer at `at`. An answer timed before the word's last one (the
// clock was set back) counts as given at the moment of the last one.
ScheduledWord scheduleAnswer(const ScheduledWord* before, qint64 at, Answer answer,
                             const fsrs::Scheduler& model = memoryModel());

// The schedule the review answers of a history give, replayed in order (menu commands schedule
// nothing). The stored schedule is always this replay of the stored history.
Schedule replaySchedule(const std::vector<LevelChange>& history, const fsrs::Scheduler& model = memoryModel());

} // namespace kzw
