#pragma once

#include "vocabulary/levelchange.h"
#include "vocabulary/schedule/plan.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace kzw {

class ProgressLog;

// The learner's plan for one word book ("学习计划"): to meet every word by two weeks before an
// exam, or at a pace of their own, in the minutes a day they can give. Kept per book in the study
// settings file. No widget code.
struct StudyPlan {
    static constexpr int LeadDays = 14; // every word met this long before the exam
    static constexpr int DefaultMinutes = 30;

    std::optional<QDate> exam; // none: the pace is newPerDay
    int newPerDay = 20;
    int minutesPerDay = DefaultMinutes;

    friend bool operator==(const StudyPlan&, const StudyPlan&) = default;

    // The plan kept for `bookId` in the settings file at `path`; none when the book has none.
    static std::optional<StudyPlan> load(const QString& path, const QString& bookId);
    // Throws StoreError when the file cannot be written.
    void save(const QString& path, const QString& bookId) const;
};

// What the plan asks of a day, from what is left: the book's words never answered and the days to
// the exam. A day missed leaves more words for fewer days, so the rest is planned anew each day.
// Within the last two weeks what is left is spread up to the exam day; after it, the plan's pace.
struct PlanToday {
    std::optional<int> daysToExam; // today counts as a day; none without an exam
    int newWords = 0;
};
PlanToday planToday(const StudyPlan& plan, int wordsLeft, const QDate& today);

// The footer's line: "距考试 N 天 · 今日新词 M · 复习 K" (without an exam: "今日新词 M · 复习 K").
QString planFooter(const PlanToday& plan, int newWords, int reviews);

// The learner's pace: the median time between two answers of a round (answers less than a minute
// apart), in seconds; 8 when the history holds too few.
double secondsPerAnswer(const std::vector<LevelChange>& history);

// The learner's own way of answering, as the forecast draws it (PlanRequest's rating shares): how
// their first answers and their recalled answers spread over the ratings. The defaults stay where
// the history holds fewer than 50 of either.
void takeAnswerShares(const std::vector<LevelChange>& history, fsrs::PlanRequest& request);

// What a forecast needs of the learner for a book of `bookWords`: the words not met yet, and a
// request with the met words' memory, the parameters, the pace, the rating shares and the review
// limit, starting at `now`. Reads `history` (any thread may, over a log of its own). Throws
// StoreError.
struct PlanInputs {
    fsrs::PlanRequest base;
    int wordsLeft = 0;
};
PlanInputs planInputs(const ProgressLog& history, const QStringList& bookWords, int reviewLimit,
                      const QDateTime& now);

// What the plan's dialog shows: the pace, the day the last new word is met, the forecast of the
// days to the exam (or of the next 365 without one), its busiest day, and whether the minutes a day
// suffice; when not, the earliest exam day whose plan fits them, if one within three years does.
struct PlanOutlook {
    int wordsLeft = 0; // the book's words never answered
    int newPerDay = 0;
    std::optional<QDate> finish;
    QDate start;
    std::vector<fsrs::PlanDay> days;
    double peakMinutes = 0;
    bool fits = true;
    std::optional<QDate> earliestFittingExam;
};
// `base`: the forecast's request with the learner's parameters, their met words and pace, the review
// limit and the start of today's session; the plan fills in the rest.
PlanOutlook planOutlook(const StudyPlan& plan, int wordsLeft, const QDate& today, fsrs::PlanRequest base);

// The outlook in words, for the dialog and for a screen reader.
QString planSummary(const StudyPlan& plan, const PlanOutlook& outlook, const QString& bookName);
QString planWarning(const StudyPlan& plan, const PlanOutlook& outlook);

} // namespace kzw
