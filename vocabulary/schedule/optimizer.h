#pragma once

#include "vocabulary/schedule/fsrs.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

// Fitting the memory model's 21 parameters to one learner's own answers.
//
// The method: every answer given at least a day after the one before is a prediction to check;
// the word's answers before it (same-day ones included, as short-term steps) give the memory state
// it is predicted from. The four first stabilities are fitted first, from each first rating and
// how the first later answer went; then all parameters by gradient descent (Adam, a cosine
// learning-rate schedule) on the log loss of recall, recent answers weighing more, with a penalty
// for straying from the starting point, every parameter kept within its bounds after each step.
//
// Contract: pure and deterministic. The same answers and options give bit-identical parameters on
// every computer (one thread, a fixed order, a seeded shuffle of our own; no floating-point
// contraction in this library's build).
namespace kzw::fsrs {

using Weights = std::array<double, 21>;

// The published default parameters (those of Parameters).
Weights defaultWeights();
// The bounds every fitted parameter is kept within, lower and upper.
const std::array<std::pair<double, double>, 21>& weightBounds();

// One answer of a word's history: the rating and the whole days since the word's answer before
// (0 for its first answer and for one given the same day).
struct Review {
    int rating = 3; // 1 (again) to 4 (easy)
    int deltaDays = 0;
    friend bool operator==(const Review&, const Review&) = default;
};

// A word's answers up to and including one given at least a day after the answer before it: the
// model predicts whether that last answer was recalled (rated above "again").
struct TrainingItem {
    std::vector<Review> reviews;
};

// One answer as the history records it.
struct TimedAnswer {
    std::int64_t word = 0; // any key that tells words apart
    Millis at = 0;
    Rating rating = Rating::Good;
};

// Every word's checkable answers, in the order they were given (the word's answers sorted by
// time; days counted between UTC calendar dates, as the scheduler counts them).
std::vector<TrainingItem> trainingItems(std::vector<TimedAnswer> answers);

// The recall the model with `w` predicts for the item's last answer, from the answers before it.
double predictedRecall(const Weights& w, const TrainingItem& item);

// How well parameters predict items: the mean log loss, and the root mean square difference
// between predicted and actual recall over 20 equal bins of predicted recall, each bin weighed by
// its items.
struct Evaluation {
    double logLoss = 0;
    double rmseBins = 0;
    int items = 0;
};
Evaluation evaluate(const Weights& w, const std::vector<TrainingItem>& items);

struct OptimizerOptions {
    int epochs = 5;
    int batchSize = 512;
    double learningRate = 4e-2;
    std::uint64_t seed = 2023;
    int maxSequenceLength = 64; // longer histories are left out of the descent
    double penalty = 1;         // weight of the pull towards the starting parameters
    int relearningSteps = 1;    // the scheduler's relearning steps (bounds the short-term terms)
};

// Fewer items than this and the answers say too little to fit the model: the defaults stay.
inline constexpr int MinimumTrainingItems = 64;

struct Fit {
    enum class Outcome { Fitted, TooFewAnswers, Cancelled };
    Outcome outcome = Outcome::TooFewAnswers;
    Weights w = defaultWeights(); // the defaults unless fitted
    int items = 0;                // the items the fit used (after leaving out rare first intervals)
};

// Fits the parameters to `items` (in the order the answers were given). `progress(done, total)`
// is told after every step; returning false stops the fit, which then keeps the defaults.
Fit optimize(const std::vector<TrainingItem>& items, const OptimizerOptions& options = {},
             const std::function<bool(int done, int total)>& progress = {});

} // namespace kzw::fsrs
