/*
 * Turns a schedule and a history of level changes into the figures and sentences of the learning
 * statistics, keeping no state between calls. The forecast reads the present schedule, while the
 * retention replays the history from its start to learn how each word stood when it was answered.
 * The daily progress walks the other way, from the present level counts back to the first change,
 * and the streak and its text work on such days. Replay and walk back both need the history
 * ordered oldest first.
 */
#include "learning/schedulestats.h"

#include "learning/todayqueue.h"
#include "vocabulary/levels.h"

#include <QSet>

#include <algorithm>
#include <map>

namespace kzw {

std::vector<int> duePerDay(const Schedule& schedule, const QDateTime& now, int days) {
    // A negative `days` gives an empty result instead of wrapping to a huge size.
    std::vector<int> counts(size_t(std::max(days, 0)), 0);
    if (counts.empty())
        return counts;
    const QDate today = now.date();
    for (const ScheduledWord& word : schedule) {
        const QDate due = inZoneOf(word.card.due, now).date();
        // A word due three days ago gives -3 and is lifted to 0, today. With `days` 7 the last
        // offset kept is 6.
        const qint64 offset = std::max<qint64>(0, today.daysTo(due));
        if (offset < days)
            ++counts[size_t(offset)];
    }
    return counts;
}

std::optional<double> Retention::rate() const {
    if (reviews == 0)
        return std::nullopt;
    // The cast keeps this from being an integer division, which would give 0 for 9 of 10.
    return double(remembered) / reviews;
}

Retention trueRetention(const std::vector<LevelChange>& history, const QDateTime& now, int days,
                        const fsrs::Scheduler& model) {
    // Today is one of the days, so 7 days start 6 days back.
    const QDate first = now.date().addDays(1 - days);
    Retention retention;
    Schedule schedule;
    // Answers older than the window are replayed too, since the state and due time of later ones
    // depend on them.
    for (const LevelChange& change : history) {
        if (change.source != LevelSource::Review)
            continue;
        const qint64 at = change.at.toMSecsSinceEpoch();
        const auto found = schedule.constFind(change.word);
        const ScheduledWord* before = found == schedule.cend() ? nullptr : &*found;
        const QDateTime answered = inZoneOf(at, now);
        // Judged by the card as it stood before this answer, so a word's first answer is not
        // counted. A card due at 18:00 counts when answered at 09:00 that day; one due at the next
        // midnight does not.
        if (before && before->card.state == fsrs::State::Review && answered.date() >= first &&
            answered.date() <= now.date() && before->card.due < nextMidnight(answered).toMSecsSinceEpoch()) {
            ++retention.reviews;
            retention.remembered += remembered(change.answer) ? 1 : 0;
        }
        // `before` points into the schedule, so it must not be used after this insert.
        schedule.insert(change.word, scheduleAnswer(before, at, change.answer, model));
    }
    return retention;
}

namespace {

bool studied(const DayProgress& day) {
    return day.known + day.notKnown > 0;
}

} // namespace

int currentStreak(const std::vector<DayProgress>& days, const QDate& today) {
    QSet<QDate> active;
    for (const DayProgress& day : days)
        if (studied(day))
            active.insert(day.day);
    // With Monday and Tuesday studied and Wednesday still open, counting starts at Tuesday and
    // gives 2.
    QDate day = active.contains(today) ? today : today.addDays(-1);
    int streak = 0;
    for (; active.contains(day); day = day.addDays(-1))
        ++streak;
    return streak;
}

QString streakText(const std::vector<DayProgress>& days, const QDate& today) {
    const int year = int(std::count_if(days.begin(), days.end(), [&](const DayProgress& day) {
        return studied(day) && day.day > today.addDays(-365) && day.day <= today;
    }));
    const int streak = currentStreak(days, today);
    const bool todayStudied = std::any_of(days.begin(), days.end(), [&](const DayProgress& d) { return d.day == today && studied(d); });
    QString text = QStringLiteral("过去一年学习了 %1 天。").arg(year);
    if (streak == 0)
        return text + QStringLiteral("今天学习，就开始新的连续记录。");
    text += QStringLiteral("已连续学习 %1 天").arg(streak);
    return text + (todayStudied ? QStringLiteral("。") : QStringLiteral("，今天学习就能继续。"));
}

QString retentionText(const Retention& retention, int days) {
    const QString target = QStringLiteral("目标记忆率 %1%").arg(qRound(RequestedRetention * 100));
    const std::optional<double> rate = retention.rate();
    if (!rate)
        return QStringLiteral("近 %1 天还没有到期单词的复习记录；%2。").arg(days).arg(target);
    // The target goes in last, so the percent sign it carries is not searched for placeholders.
    return QStringLiteral("近 %1 天的实际记忆率 %2%（到期复习 %3 次，记住 %4 次）；%5。")
        .arg(days)
        .arg(*rate * 100, 0, 'f', 1)
        .arg(retention.reviews)
        .arg(retention.remembered)
        .arg(target);
}

namespace {

LevelCounts atLeastZero(const LevelCounts& counts) {
    return {std::max(counts.one, 0), std::max(counts.two, 0), std::max(counts.three, 0)};
}

} // namespace

std::vector<DayProgress> progressByDay(const std::vector<LevelChange>& history, const LevelCounts& now,
                                       const QDate& today) {
    std::map<QDate, std::vector<const LevelChange*>> byDay;
    for (const LevelChange& answer : history)
        byDay[answer.at.date()].push_back(&answer);
    // Never later than today, so the result has at least one day.
    const QDate first = byDay.empty() ? today : std::min(byDay.begin()->first, today);

    std::vector<DayProgress> days(first.daysTo(today) + 1);
    LevelCounts running = now;
    for (int i = int(days.size()) - 1; i >= 0; --i) {
        DayProgress& day = days[i];
        day.day = first.addDays(i);
        // Stored before the day's changes are taken back, because `running` still holds the end of
        // this day. Only the stored copy is raised to zero; `running` may go negative so that
        // later steps still add up.
        day.levels = atLeastZero(running);
        const auto answers = byDay.find(day.day);
        if (answers == byDay.end())
            continue;
        // Taking the day's answers back, newest first, gives the state at the end of the day before.
        for (auto it = answers->second.rbegin(); it != answers->second.rend(); ++it) {
            if ((*it)->source == LevelSource::Review)
                ++(remembered((*it)->answer) ? day.known : day.notKnown);
            // Undoing a change from level 1 to 3 takes one word off level 3 and puts it back on
            // level 1. Changes from other sources are undone too, though they count as no answer.
            running.add(levelNumber((*it)->after), -1);
            running.add(levelNumber((*it)->before), +1);
        }
    }
    return days;
}

} // namespace kzw
