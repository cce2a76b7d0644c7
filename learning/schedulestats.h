#pragma once

#include "vocabulary/levelwriter.h"
#include "vocabulary/progresslog.h"
#include "vocabulary/wordschedule.h"

#include <QDateTime>

#include <optional>
#include <vector>

namespace kzw {

// The retention the schedule aims at.
inline constexpr double RequestedRetention = 0.9;

// How many scheduled words fall due on each of the `days` days from today on (local days); today's
// count includes every overdue word.
std::vector<int> duePerDay(const Schedule& schedule, const QDateTime& now, int days);

// The true retention: among the review answers of the last `days` days (today included) to words
// that were due (in review, due before the end of the answer's day), the share remembered.
struct Retention {
    int reviews = 0;
    int remembered = 0;
    // Nothing when there were no such answers.
    std::optional<double> rate() const;
};
Retention trueRetention(const std::vector<LevelChange>& history, const QDateTime& now, int days,
                        const fsrs::Scheduler& model = memoryModel());

// The line that sets the true retention beside the requested one.
QString retentionText(const Retention& retention, int days);

// One day of progress: the words on each level at the day's end and the answers given that day.
struct DayProgress {
    QDate day;
    LevelCounts levels;
    int known = 0;
    int notKnown = 0;
};

// The days in a row with answers up to today; today not studied yet does not break the row (it
// counts up to yesterday then). 0 when neither today nor yesterday has answers.
int currentStreak(const std::vector<DayProgress>& days, const QDate& today);
// The line beside the study calendar: the days studied over the last year and the current row.
QString streakText(const std::vector<DayProgress>& days, const QDate& today);

// The day-by-day progress from the first recorded change up to `today`, every day included.
// `now` is what the word list holds today; earlier days are found by taking back, newest first, the
// changes made after them. Only review answers count as answers. (Histories from before menu
// commands were recorded may miss changes, so a count that would fall below zero shows as zero.)
// No history gives today alone.
std::vector<DayProgress> progressByDay(const std::vector<LevelChange>& history, const LevelCounts& now,
                                       const QDate& today);

} // namespace kzw
