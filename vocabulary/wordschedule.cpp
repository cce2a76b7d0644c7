/*
 * Folds review answers into per-word memory states and converts the model's weights to and from
 * text. A replay repeats the single-answer step in the order of the history given, so that order
 * affects the result.
 */
#include "vocabulary/wordschedule.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace kzw {

const fsrs::Scheduler& memoryModel() {
    static const fsrs::Scheduler model;
    return model;
}

fsrs::Scheduler memoryModelWith(const fsrs::Weights& w) {
    fsrs::Parameters parameters;
    parameters.w = w;
    return fsrs::Scheduler(parameters);
}

QString weightsText(const fsrs::Weights& w) {
    QStringList numbers;
    for (const double value : w)
        numbers << QString::number(value, 'g', 17);
    return numbers.join(u',');
}

std::optional<fsrs::Weights> weightsFrom(const QString& text) {
    const QStringList numbers = text.split(u',');
    if (numbers.size() != int(fsrs::Weights().size()))
        return std::nullopt;
    fsrs::Weights w{};
    const auto& bounds = fsrs::weightBounds();
    for (size_t i = 0; i < w.size(); ++i) {
        bool ok = false;
        w[i] = numbers[qsizetype(i)].toDouble(&ok);
        if (!ok || !std::isfinite(w[i]) || w[i] < bounds[i].first || w[i] > bounds[i].second)
            return std::nullopt;
    }
    return w;
}

fsrs::Rating ratingOf(Answer answer) {
    // The cast relies on both enums numbering their grades alike; renumbering one alone would
    // change the schedules.
    return fsrs::Rating(int(answer));
}

ScheduledWord scheduleAnswer(const ScheduledWord* before, qint64 at, Answer answer, const fsrs::Scheduler& model) {
    // A first answer starts from a default card and fixes firstAnswer, which later answers copy
    // unchanged.
    ScheduledWord after = before ? *before : ScheduledWord{{}, at};
    // With a last review at 5000, an answer at 3000 is scheduled at 5000.
    const fsrs::Millis when = before ? std::max<fsrs::Millis>(at, before->card.lastReview) : at;
    after.card = model.next(after.card, when, ratingOf(answer));
    return after;
}

Schedule replaySchedule(const std::vector<LevelChange>& history, const fsrs::Scheduler& model) {
    Schedule schedule;
    for (const LevelChange& change : history) {
        if (change.source != LevelSource::Review)
            continue;
        const auto found = schedule.constFind(change.word);
        // The pointer into the hash is used only before the insert, which may move entries.
        const ScheduledWord next =
            scheduleAnswer(found == schedule.cend() ? nullptr : &*found, change.at.toMSecsSinceEpoch(), change.answer, model);
        schedule.insert(change.word, next);
    }
    return schedule;
}

} // namespace kzw
