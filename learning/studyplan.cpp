/*
 * Keeps a study plan per word book in a settings file, works out how many new words a day it asks
 * for, and forecasts whether the daily minutes suffice. planInputs turns the recorded history into
 * a forecast request, with the answer pace from secondsPerAnswer and the rating shares from
 * takeAnswerShares. planOutlook completes that request from the plan, runs the forecast and, if an
 * exam plan does not fit, tries later exam dates. planSummary and planWarning then put the
 * finished outlook into words without computing a forecast themselves. The number of new words
 * comes from planToday throughout, so today's quota and the forecast follow the same rule.
 */
#include "learning/studyplan.h"

#include "common/privatefolder.h"
#include "vocabulary/progresslog.h"
#include "vocabulary/storeerror.h"

#include <QFileInfo>
#include <QLocale>
#include <QSet>
#include <QSettings>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace kzw {

namespace {

// One settings group per book, so several plans share a file without overwriting each other.
QString group(const QString& bookId) {
    return QStringLiteral("plan_") + bookId;
}

QString dateText(const QDate& date) {
    return date.toString(QStringLiteral("yyyy年M月d日"));
}

// Rounds to a whole number and groups the digits in the English way: 1234.4 becomes "1,234".
QString count(double n) {
    return QLocale(QLocale::English).toString(qRound64(n));
}

// The forecast for a plan: to the exam, or a year.
fsrs::PlanForecast forecastFor(const StudyPlan& plan, int wordsLeft, const QDate& today, fsrs::PlanRequest request,
                               int runs) {
    // The request came by value, so filling it in leaves the caller's base as it was for the next
    // forecast. The daily number is worked out once, for today, and handed over for the whole
    // forecast.
    request.newWords = wordsLeft;
    request.newPerDay = planToday(plan, wordsLeft, today).newWords;
    // An exam today or in the past would give zero or negative days; the forecast then covers one
    // day.
    request.days = plan.exam ? std::max(1, int(today.daysTo(*plan.exam))) : 365;
    request.runs = runs;
    return fsrs::forecastPlan(request);
}

double peakOf(const fsrs::PlanForecast& forecast) {
    double peak = 0;
    for (const fsrs::PlanDay& day : forecast.days)
        peak = std::max(peak, day.minutes);
    return peak;
}

} // namespace

std::optional<StudyPlan> StudyPlan::load(const QString& path, const QString& bookId) {
    QSettings file(path, QSettings::IniFormat);
    file.beginGroup(group(bookId));
    // save() writes "minutes" with each plan, so its presence is what tells a stored plan from a
    // book without one.
    if (!file.contains(QStringLiteral("minutes")))
        return std::nullopt;
    StudyPlan plan;
    const QDate exam = QDate::fromString(file.value(QStringLiteral("exam")).toString(), Qt::ISODate);
    // A plan without an exam is stored with an empty date text, which does not parse and leaves
    // exam unset.
    if (exam.isValid())
        plan.exam = exam;
    bool ok = false;
    const int pace = file.value(QStringLiteral("newPerDay")).toInt(&ok);
    // A value that is no number or is out of range is dropped, and the default stays. A pace of 0
    // is allowed, meaning no new words, while the minutes below must be at least 1.
    if (ok && pace >= 0 && pace <= 500)
        plan.newPerDay = pace;
    const int minutes = file.value(QStringLiteral("minutes")).toInt(&ok);
    if (ok && minutes > 0 && minutes <= 24 * 60)
        plan.minutesPerDay = minutes;
    return plan;
}

void StudyPlan::save(const QString& path, const QString& bookId) const {
    if (const QString problem = makePrivateFolder(QFileInfo(path).absolutePath()); !problem.isEmpty())
        throw StoreError(problem);
    QSettings file(path, QSettings::IniFormat);
    file.beginGroup(group(bookId));
    // The empty text overwrites a date stored earlier, so removing the exam from a plan lasts.
    file.setValue(QStringLiteral("exam"), exam ? exam->toString(Qt::ISODate) : QString());
    file.setValue(QStringLiteral("newPerDay"), newPerDay);
    file.setValue(QStringLiteral("minutes"), minutesPerDay);
    file.endGroup();
    // QSettings may put off writing; sync() makes it write now, so that status() below reports a
    // failure of this save.
    file.sync();
    if (file.status() != QSettings::NoError)
        throw StoreError(QStringLiteral("无法保存学习计划 %1").arg(path));
}

PlanToday planToday(const StudyPlan& plan, int wordsLeft, const QDate& today) {
    PlanToday day;
    if (!plan.exam) {
        // Never more than is left and never negative: a pace of 20 with 7 words left gives 7.
        day.newWords = std::min(plan.newPerDay, std::max(0, wordsLeft));
        return day;
    }
    const int days = int(today.daysTo(*plan.exam));
    day.daysToExam = days;
    // With 14 lead days, an exam 15 days off still takes this branch and one 14 days off takes the
    // next. The exam day itself, at 0, falls through to the learner's own pace.
    if (days > StudyPlan::LeadDays)
        day.newWords = fsrs::newWordsPerDay(wordsLeft, days, StudyPlan::LeadDays);
    else if (days > 0) // too late to finish two weeks early: spread what is left up to the exam
        day.newWords = fsrs::newWordsPerDay(wordsLeft, days, 0);
    else // the exam is over: the learner's own pace
        day.newWords = std::min(plan.newPerDay, std::max(0, wordsLeft));
    return day;
}

QString planFooter(const PlanToday& plan, int newWords, int reviews) {
    const QString today = QStringLiteral("今日新词 %1 · 复习 %2").arg(newWords).arg(reviews);
    if (!plan.daysToExam)
        return today;
    if (*plan.daysToExam < 0)
        return QStringLiteral("考试已过 · ") + today;
    return QStringLiteral("距考试 %1 天 · ").arg(*plan.daysToExam) + today;
}

double secondsPerAnswer(const std::vector<LevelChange>& history) {
    std::vector<double> gaps;
    for (size_t i = 1; i < history.size(); ++i) {
        // Both neighbours must be review answers, so a change from elsewhere between two answers
        // drops the gaps on both sides of it.
        if (history[i].source != LevelSource::Review || history[i - 1].source != LevelSource::Review)
            continue;
        const qint64 ms = history[i - 1].at.msecsTo(history[i].at);
        // Leaves out pauses of a minute or more, and also zero or negative gaps, which equal times
        // or a clock set back would produce.
        if (ms > 0 && ms < 60'000)
            gaps.push_back(double(ms) / 1000);
    }
    if (gaps.size() < 20)
        return 8;
    // Only the middle element has to be in its sorted place, so a full sort is not needed. With an
    // even number this takes the upper of the two middle gaps: for 20 gaps, the 11th smallest.
    std::nth_element(gaps.begin(), gaps.begin() + long(gaps.size() / 2), gaps.end());
    return gaps[gaps.size() / 2];
}

// Relies on the history running from oldest to newest, since the first answer met for a word
// counts as its first ever.
void takeAnswerShares(const std::vector<LevelChange>& history, fsrs::PlanRequest& request) {
    std::array<int, 4> first{};
    std::array<int, 3> recalled{};
    QSet<QString> seen;
    for (const LevelChange& change : history) {
        if (change.source != LevelSource::Review)
            continue;
        const int rating = int(change.answer);
        // Skipped before the word is marked as seen, so an entry without a valid rating does not
        // use up the word's first answer.
        if (rating < 1 || rating > 4)
            continue;
        if (!seen.contains(change.word)) {
            seen.insert(change.word);
            ++first[size_t(rating - 1)];
        } else if (rating > 1) {
            // Only ratings 2 to 4 count as recalled, stored at indexes 0 to 2; a later rating of 1
            // goes into neither table.
            ++recalled[size_t(rating - 2)];
        }
    }
    const auto total = [](const auto& counts) { return std::accumulate(counts.begin(), counts.end(), 0); };
    // Each table has its own threshold, so one can be replaced while the other keeps its defaults.
    // First counts of 10, 5, 30 and 5 make 50 and give shares of 0.2, 0.1, 0.6 and 0.1.
    if (total(first) >= 50)
        for (size_t i = 0; i < first.size(); ++i)
            request.firstRatings[i] = double(first[i]) / total(first);
    if (total(recalled) >= 50)
        for (size_t i = 0; i < recalled.size(); ++i)
            request.recalledRatings[i] = double(recalled[i]) / total(recalled);
}

PlanInputs planInputs(const ProgressLog& history, const QStringList& bookWords, int reviewLimit,
                      const QDateTime& now) {
    const Schedule schedule = history.schedule();
    PlanInputs inputs;
    for (const QString& word : bookWords) {
        // A word with an entry in the schedule counts as met and brings its card along; the others
        // are only counted.
        const auto found = schedule.constFind(word);
        if (found == schedule.cend())
            ++inputs.wordsLeft;
        else
            inputs.base.metWords.push_back(found->card);
    }
    inputs.base.w = history.memoryParameters();
    const std::vector<LevelChange> answers = history.history();
    inputs.base.secondsPerAnswer = secondsPerAnswer(answers);
    takeAnswerShares(answers, inputs.base);
    inputs.base.reviewLimit = reviewLimit;
    inputs.base.start = now.toMSecsSinceEpoch();
    return inputs;
}

PlanOutlook planOutlook(const StudyPlan& plan, int wordsLeft, const QDate& today, fsrs::PlanRequest base) {
    PlanOutlook outlook;
    outlook.wordsLeft = wordsLeft;
    outlook.start = today;
    outlook.newPerDay = planToday(plan, wordsLeft, today).newWords;
    const fsrs::PlanForecast forecast = forecastFor(plan, wordsLeft, today, base, base.runs);
    outlook.days = forecast.days;
    // finishDay is an offset from today, so 0 means the last new word is met today; a negative
    // value leaves finish unset.
    if (forecast.finishDay >= 0)
        outlook.finish = today.addDays(forecast.finishDay);
    outlook.peakMinutes = peakOf(forecast);
    outlook.fits = outlook.peakMinutes <= plan.minutesPerDay;
    if (outlook.fits || !plan.exam)
        return outlook;
    // The earliest exam day that fits, a week at a time; two simulations each are enough to choose.
    StudyPlan later = plan;
    // Steps count from the planned exam, so its weekday is kept, and the first date that fits is
    // the earliest of those tried. The 156 weeks are the three years that planWarning names when
    // none fits.
    for (int weeks = 1; weeks <= 156; ++weeks) {
        later.exam = plan.exam->addDays(7 * weeks);
        // forecastFor derives the new words a day afresh for each date, which is how a later exam
        // lowers the load.
        if (peakOf(forecastFor(later, wordsLeft, today, base, 2)) <= plan.minutesPerDay) {
            outlook.earliestFittingExam = later.exam;
            break;
        }
    }
    return outlook;
}

QString planSummary(const StudyPlan& plan, const PlanOutlook& outlook, const QString& bookName) {
    const int wordsLeft = outlook.wordsLeft;
    // Both values go into one arg() call, so a "%2" inside a book name is not taken for a
    // placeholder.
    QString text = QStringLiteral("《%1》还有 %2 个新词。").arg(bookName, count(wordsLeft));
    if (wordsLeft == 0)
        text = QStringLiteral("《%1》的单词都已学过，之后每天只有复习。").arg(bookName);
    else if (outlook.finish)
        text += QStringLiteral("每天新词 %1 个，预计 %2 学完").arg(outlook.newPerDay).arg(dateText(*outlook.finish)) +
                (plan.exam ? QStringLiteral("（考前 %1 天）。").arg(outlook.finish->daysTo(*plan.exam)) : QStringLiteral("。"));
    else
        text += QStringLiteral("每天新词 %1 个，一年内学不完。").arg(outlook.newPerDay);
    if (!outlook.days.empty()) {
        double answers = 0, minutes = 0;
        // A forecast shorter than a week is averaged over the days it has: 3 days divide by 3. The
        // check for an empty list above keeps the divisor from being 0.
        const size_t week = std::min<size_t>(7, outlook.days.size());
        for (size_t d = 0; d < week; ++d) {
            answers += outlook.days[d].newWords + outlook.days[d].reviews;
            minutes += outlook.days[d].minutes;
        }
        text += QStringLiteral("预计第一周每天约 %1 次作答、%2 分钟；最忙的一天 %3 分钟。")
                    .arg(count(answers / double(week)))
                    .arg(qRound(minutes / double(week)))
                    .arg(qRound(outlook.peakMinutes));
    }
    return text;
}

QString planWarning(const StudyPlan& plan, const PlanOutlook& outlook) {
    // An empty text means there is nothing to warn about.
    if (outlook.fits)
        return {};
    QString text = QStringLiteral("按这个计划，最忙的一天需要 %1 分钟，超过每天可用的 %2 分钟。")
                       .arg(qRound(outlook.peakMinutes))
                       .arg(plan.minutesPerDay);
    if (outlook.earliestFittingExam)
        text += QStringLiteral("每天 %1 分钟能按时学完的最早考试日期是 %2。")
                    .arg(plan.minutesPerDay)
                    .arg(dateText(*outlook.earliestFittingExam));
    else if (plan.exam)
        text += QStringLiteral("三年内没有合适的考试日期，请增加每天的时间。");
    else
        text += QStringLiteral("请减少每天的新词，或增加每天的时间。");
    return text;
}

} // namespace kzw
