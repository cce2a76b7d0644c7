#pragma once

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
Retention trueRetention(const std::vector<LevelChange>& history, const QDateTime& now, int days);

// The line that sets the true retention beside the requested one.
QString retentionText(const Retention& retention, int days);

} // namespace kzw
