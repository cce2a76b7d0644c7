#pragma once

#include "vocabulary/levelchange.h"
#include "vocabulary/schedule/optimizer.h"

#include <QString>

#include <functional>
#include <vector>

namespace kzw {

// Fitting the memory model to the learner's own review answers. The parameters are fitted on the
// first four fifths of the checkable answers and judged on the last fifth against the parameters
// in use; when they predict that fifth better, they are fitted again on every answer, and those
// are the result. No widget code; runs on any thread.
struct MemoryFit {
    enum class Outcome {
        Fitted,        // new parameters, better on the held-out fifth
        Kept,          // the parameters in use predicted the held-out fifth as well or better
        TooFewAnswers, // fewer checkable answers than the model needs
        Cancelled
    };
    Outcome outcome = Outcome::TooFewAnswers;
    fsrs::Weights w = fsrs::defaultWeights(); // the parameters to use from now on
    double rmseBefore = 0; // on the held-out fifth, with the parameters in use
    double rmseAfter = 0;  // and with those fitted on the rest
    int items = 0;         // checkable answers: given a day or more after the word's answer before
};

// The review answers of a history as the optimiser reads them (menu commands leave them out).
std::vector<fsrs::TimedAnswer> reviewAnswers(const std::vector<LevelChange>& history);

// Fits the model to `history`'s answers; `current` is what the schedule uses now. `progress(done,
// total)` is told along the way; returning false cancels.
MemoryFit fitMemory(const std::vector<LevelChange>& history, const fsrs::Weights& current,
                    const std::function<bool(int done, int total)>& progress = {});

// What the learner reads of a fit: "预测误差 RMSE 6.9% → 4.8%…", or why nothing changed.
QString memoryFitText(const MemoryFit& fit);

// New answers after which the model is fitted again by itself.
inline constexpr int AnswersBetweenFits = 1000;

} // namespace kzw
