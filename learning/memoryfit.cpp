/*
 * Turns recorded answers into optimiser input, decides whether newly fitted weights replace the
 * current ones, and words the outcome for the learner. The result starts out holding the current
 * weights and takes new ones only after the final fit succeeds, so a caller can use w whatever the
 * outcome.
 */
#include "learning/memoryfit.h"

#include "vocabulary/wordschedule.h"

#include <QHash>

namespace kzw {

std::vector<fsrs::TimedAnswer> reviewAnswers(const std::vector<LevelChange>& history) {
    QHash<QString, std::int64_t> keys;
    std::vector<fsrs::TimedAnswer> answers;
    answers.reserve(history.size());
    for (const LevelChange& change : history) {
        if (change.source != LevelSource::Review)
            continue;
        auto key = keys.constFind(change.word);
        // The argument is evaluated before the insertion, so words are numbered 0, 1, 2 in order
        // of first appearance.
        if (key == keys.cend())
            key = keys.insert(change.word, std::int64_t(keys.size()));
        answers.push_back({*key, change.at.toMSecsSinceEpoch(), ratingOf(change.answer)});
    }
    return answers;
}

MemoryFit fitMemory(const std::vector<LevelChange>& history, const fsrs::Weights& current,
                    const std::function<bool(int, int)>& progress) {
    MemoryFit fit;
    fit.w = current;
    const std::vector<fsrs::TrainingItem> items = fsrs::trainingItems(reviewAnswers(history));
    fit.items = int(items.size());
    // Integer arithmetic rounds the cut down: 11 items give 44 / 5 = 8, so 8 train the trial and 3
    // judge it.
    const size_t cut = items.size() * 4 / 5;
    const std::vector<fsrs::TrainingItem> first(items.begin(), items.begin() + long(cut));
    const std::vector<fsrs::TrainingItem> heldOut(items.begin() + long(cut), items.end());

    // Two fits, one after the other, each half of the way.
    const auto half = [&progress](int offset) {
        // Done 30 of 100 is reported as 30 of 200 in the first fit and as 130 of 200 in the
        // second. Without a progress function the lambda returns true, which carries on.
        return [&progress, offset](int done, int total) { return !progress || progress(offset * total + done, 2 * total); };
    };
    const fsrs::Fit trial = fsrs::optimize(first, {}, half(0));
    if (trial.outcome != fsrs::Fit::Outcome::Fitted) {
        fit.outcome = trial.outcome == fsrs::Fit::Outcome::Cancelled ? MemoryFit::Outcome::Cancelled
                                                                      : MemoryFit::Outcome::TooFewAnswers;
        return fit;
    }
    const fsrs::Evaluation before = fsrs::evaluate(current, heldOut);
    const fsrs::Evaluation after = fsrs::evaluate(trial.w, heldOut);
    fit.rmseBefore = before.rmseBins;
    fit.rmseAfter = after.rmseBins;
    // Log loss makes the choice and a tie keeps the current weights; the RMSE values just feed the
    // learner's text here.
    if (after.logLoss >= before.logLoss) {
        fit.outcome = MemoryFit::Outcome::Kept;
        return fit;
    }
    const fsrs::Fit final = fsrs::optimize(items, {}, half(1));
    if (final.outcome != fsrs::Fit::Outcome::Fitted) {
        fit.outcome = MemoryFit::Outcome::Cancelled;
        return fit;
    }
    fit.w = final.w;
    fit.outcome = MemoryFit::Outcome::Fitted;
    return fit;
}

QString memoryFitText(const MemoryFit& fit) {
    const auto percent = [](double rmse) -> QString { return QString::number(rmse * 100, 'f', 1) + u'%'; };
    switch (fit.outcome) {
    case MemoryFit::Outcome::Fitted:
        return QStringLiteral("记忆参数已按你的复习记录优化。预测误差 RMSE %1 → %2（用最近五分之一的复习检验）。"
                              "复习计划已按新参数重新安排。")
            .arg(percent(fit.rmseBefore), percent(fit.rmseAfter));
    case MemoryFit::Outcome::Kept:
        return QStringLiteral("现在的记忆参数已经最符合你的复习记录（预测误差 RMSE %1，新参数 %2），没有更改。")
            .arg(percent(fit.rmseBefore), percent(fit.rmseAfter));
    case MemoryFit::Outcome::TooFewAnswers:
        // The trial sees four fifths of the items, so the whole needs a quarter more than the
        // optimiser's minimum: a minimum of 400 would ask for 500.
        return QStringLiteral("复习记录还太少：优化至少需要 %1 次隔天以上的复习（现有 %2 次，检验另需五分之一），"
                              "暂时继续使用默认参数。")
            .arg(fsrs::MinimumTrainingItems * 5 / 4)
            .arg(fit.items);
    case MemoryFit::Outcome::Cancelled:
        return QStringLiteral("已取消优化，记忆参数没有更改。");
    }
    return {};
}

} // namespace kzw
