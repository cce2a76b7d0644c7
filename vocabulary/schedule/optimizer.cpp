/*
 * Turns dated answers into training items, scores weights against them and fits the weights to one
 * learner. trainingItems puts the items in time order, and optimize relies on that order to weigh
 * recent answers more. optimize drops rare first intervals, takes its starting point from
 * fitFirstStabilities, then descends in batches with gradients from Model<Dual>, judging the
 * weights after each epoch by weightedLoss plus penaltyOf on plain doubles. clip runs on the start
 * and after each step, so the descent works on bounded weights.
 */
#include "vocabulary/schedule/optimizer.h"

#include "vocabulary/schedule/firststabilities.h"
#include "vocabulary/schedule/trainingmodel.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <optional>

namespace kzw::fsrs {

using namespace training;

namespace {

// How far each parameter usually lies from the defaults across learners: the penalty measures a
// step away from the start in these units.
constexpr std::array<double, Count> TypicalSpread = {6.43, 9.66, 17.58, 27.85, 0.57, 0.28, 0.6,
                                                     0.12, 0.39, 0.18,  0.33,  0.3,  0.09, 0.16,
                                                     0.57, 0.25, 1.03,  0.31,  0.32, 0.14, 0.27};

// A small seeded generator (splitmix64), the same on every computer.
class Shuffler {
public:
    explicit Shuffler(std::uint64_t seed) : m_state(seed) {}
    // Fisher-Yates from the back: slot i - 1 swaps with one drawn from 0 to i - 1, so an empty or
    // one-element range draws nothing. std::shuffle may use its generator differently in each
    // standard library, which would change the fitted weights.
    template <typename Range> void shuffle(Range& range) {
        for (size_t i = range.size(); i > 1; --i)
            std::swap(range[i - 1], range[size_t(next() % i)]);
    }

private:
    std::uint64_t next() {
        std::uint64_t z = (m_state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    std::uint64_t m_state;
};

struct Weighted {
    // Not owned: points into the items passed to optimize.
    const TrainingItem* item;
    double weight;
};

void clip(Weights& w, int relearningSteps) {
    const auto& bounds = weightBounds();
    for (int i = 0; i < Count; ++i)
        w[size_t(i)] = std::clamp(w[size_t(i)], bounds[size_t(i)].first, bounds[size_t(i)].second);
    // The clamping above must come first: it keeps w[11] and 2^w[13] - 1 above zero, so both
    // logarithms are finite. The ceiling lies between 0.1 and 2. With the default weights and
    // three steps it is sqrt(0.721 / 3), about 0.49, which lowers w[17] from 0.5425 and leaves
    // w[18] at 0.0912.
    if (relearningSteps > 1) {
        // Several relearning steps compound the short-term growth: keep it below what a lapse allows.
        const double ceiling = std::min(
            2.0, std::sqrt(std::max(0.01, -(std::log(w[11]) + std::log(std::pow(2.0, w[13]) - 1) + w[14] * 0.3) /
                                              relearningSteps)));
        w[17] = std::min(w[17], ceiling);
        w[18] = std::min(w[18], ceiling);
    }
}

double penaltyOf(const Weights& w, const Weights& start, double scale) {
    double sum = 0;
    for (int i = 0; i < Count; ++i) {
        // A move of one whole spread costs 1 before scaling, whichever the weight: 6.43 for w[0],
        // 0.28 for w[5]. optimize writes out the derivative of this sum by hand, so the two must
        // change together.
        const double step = (w[size_t(i)] - start[size_t(i)]) / TypicalSpread[size_t(i)];
        sum += step * step;
    }
    return sum * scale;
}

double weightedLoss(const Weights& w, const std::vector<Weighted>& items) {
    const Model<double> model(w);
    double loss = 0;
    for (const Weighted& x : items) {
        const double r = model.predict(*x.item);
        // A sum, not a mean: the penalty does not grow with the items, so it counts for less as
        // answers accumulate.
        loss -= x.weight * std::log(recalled(*x.item) ? r : 1 - r);
    }
    return loss;
}

} // namespace

Weights defaultWeights() {
    return Parameters{}.w;
}

const std::array<std::pair<double, double>, 21>& weightBounds() {
    // Entry i bounds weight i, so the order must match the weights; std::clamp in clip needs each
    // lower bound to be no greater than its upper one.
    static const std::array<std::pair<double, double>, 21> bounds = {{
        {MinStability, MaxFirstStability}, {MinStability, MaxFirstStability},
        {MinStability, MaxFirstStability}, {MinStability, MaxFirstStability},
        {1, 10},         {0.001, 4},   {0.001, 4},   {0.001, 0.75}, {0, 4.5}, {0, 0.8},   {0.001, 3.5},
        {0.001, 5},      {0.001, 0.25}, {0.001, 0.9}, {0, 4},       {0, 1},   {1, 6},     {0, 2},
        {0, 2},          {0.01, 0.8},  {0.1, 0.8},
    }};
    return bounds;
}

std::vector<TrainingItem> trainingItems(std::vector<TimedAnswer> answers) {
    // Stable, so answers with the same time keep the order they came in.
    std::stable_sort(answers.begin(), answers.end(),
                     [](const TimedAnswer& a, const TimedAnswer& b) { return a.at < b.at; });
    struct History {
        std::vector<Review> reviews;
        Millis last = 0;
    };
    std::map<std::int64_t, History> words;
    std::vector<TrainingItem> items;
    for (const TimedAnswer& answer : answers) {
        History& h = words[answer.word];
        const int days = h.reviews.empty() ? 0 : std::max(0, utcDaysBetween(h.last, answer.at));
        h.reviews.push_back({int(answer.rating), days});
        h.last = answer.at;
        // Each item copies the whole history so far. A word answered on days 0, 0, 3 and 10 has
        // gaps 0, 0, 3 and 7 and gives two items, of three and four reviews; the same-day answer
        // gives none but stays in both histories.
        if (h.reviews.size() > 1 && days > 0)
            items.push_back({h.reviews});
    }
    return items;
}

double predictedRecall(const Weights& w, const TrainingItem& item) {
    return Model<double>(w).predict(item);
}

Evaluation evaluate(const Weights& w, const std::vector<TrainingItem>& items) {
    const Model<double> model(w);
    constexpr int Bins = 20;
    std::array<double, Bins> predicted{}, actual{}, counts{};
    Evaluation e;
    for (const TrainingItem& item : items) {
        const double r = model.predict(item);
        const bool y = recalled(item);
        e.logLoss -= std::log(y ? r : 1 - r);
        // A recall of 0.87 falls in bin 17; exactly 1 would give 20, so it is held in the last
        // bin, 19.
        const int bin = std::min(Bins - 1, int(r * Bins));
        predicted[size_t(bin)] += r;
        actual[size_t(bin)] += y ? 1 : 0;
        counts[size_t(bin)] += 1;
    }
    e.items = int(items.size());
    // Leaves both measures at zero and avoids dividing by no items.
    if (items.empty())
        return e;
    e.logLoss /= double(items.size());
    double squares = 0;
    for (int b = 0; b < Bins; ++b) {
        if (counts[size_t(b)] > 0) {
            // The difference of the bin's means: ten items with predictions adding up to 9 and
            // eight recalled give 0.1, and add 10 * 0.01 to the squares.
            const double gap = (predicted[size_t(b)] - actual[size_t(b)]) / counts[size_t(b)];
            squares += counts[size_t(b)] * gap * gap;
        }
    }
    e.rmseBins = std::sqrt(squares / double(items.size()));
    return e;
}

Fit optimize(const std::vector<TrainingItem>& items, const OptimizerOptions& options,
             const std::function<bool(int, int)>& progress) {
    Fit fit;
    FirstIntervals groups = firstIntervals(items);
    // This also erases the rare intervals from groups, so the first stabilities below are fitted
    // without them.
    const std::map<int, std::vector<int>> rare = rareFirstIntervals(groups);
    const auto kept = [&](const TrainingItem& item) {
        const auto removed = rare.find(item.reviews.front().rating);
        if (removed == rare.end())
            return true;
        // Relies on each item having a later-day answer after its first, as those from
        // trainingItems do; the result is dereferenced below.
        const auto first = std::find_if(item.reviews.begin() + 1, item.reviews.end(),
                                        [](const Review& r) { return r.deltaDays > 0; });
        return std::find(removed->second.begin(), removed->second.end(), first->deltaDays) == removed->second.end();
    };
    std::vector<const TrainingItem*> training;
    for (const TrainingItem& item : items)
        if (kept(item))
            training.push_back(&item);
    fit.items = int(training.size());
    if (fit.items < MinimumTrainingItems)
        return fit;

    // groups holds indices into items, so the full list goes in here, not training.
    const FirstStabilities first = fitFirstStabilities(groups, items);
    Weights w = defaultWeights();
    std::copy(first.stabilities.begin(), first.stabilities.end(), w.begin());
    clip(w, options.relearningSteps);
    const Weights start = w;

    // Recent answers weigh more: from a quarter for the oldest to one for the newest.
    std::vector<Weighted> weighted;
    const double last = std::max(1.0, double(training.size()) - 1);
    // The weight follows the item's place in time among all training items, so it is set before
    // the sort by length and counts the long histories left out. Halfway through it is 0.25 + 0.75
    // * 0.125, about 0.34.
    for (size_t i = 0; i < training.size(); ++i) {
        if (int(training[i]->reviews.size()) <= options.maxSequenceLength)
            weighted.push_back({training[i], 0.25 + 0.75 * std::pow(double(i) / last, 3)});
    }
    // Batches of histories of like length; their order is shuffled every epoch.
    std::stable_sort(weighted.begin(), weighted.end(), [](const Weighted& a, const Weighted& b) {
        return a.item->reviews.size() < b.item->reviews.size();
    });
    std::vector<std::pair<size_t, size_t>> batches; // first item, end
    // The batch size must be positive, as the loop advances by it. 1000 items in batches of 512
    // give the ranges 0 to 512 and 512 to 1000.
    for (size_t i = 0; i < weighted.size(); i += size_t(options.batchSize))
        batches.emplace_back(i, std::min(weighted.size(), i + size_t(options.batchSize)));

    const int total = int(batches.size()) * options.epochs;
    const double steps = double(weighted.size() / size_t(options.batchSize) + 1) * options.epochs;
    constexpr double Beta1 = 0.9, Beta2 = 0.999, Epsilon = 1e-8;
    std::array<double, Count> m{}, v{};
    Shuffler shuffler(options.seed);
    Weights best = w;
    // The start is the first candidate, at no penalty, so the descent can only replace it with
    // weights of lower loss.
    double bestLoss = weightedLoss(w, weighted) + penaltyOf(w, start, options.penalty);
    int step = 0;
    for (int epoch = 0; epoch < options.epochs; ++epoch) {
        shuffler.shuffle(batches);
        for (const auto& [from, to] : batches) {
            std::array<Dual, Count> dw;
            for (int i = 0; i < Count; ++i)
                dw[size_t(i)] = Dual::parameter(w[size_t(i)], i);
            // Rebuilt for each batch because the last step moved the weights; each prediction then
            // carries its derivative by every weight in r.d.
            const Model<Dual> model(dw);
            std::array<double, Count> gradient{};
            for (size_t k = from; k < to; ++k) {
                const Dual r = model.predict(*weighted[k].item);
                const bool y = recalled(*weighted[k].item);
                // d(-log p)/dr: -1/r when recalled, 1/(1 - r) when not.
                const double slope = weighted[k].weight * (y ? -1 / r.v : 1 / (1 - r.v));
                for (int i = 0; i < Count; ++i)
                    gradient[size_t(i)] += slope * r.d[size_t(i)];
            }
            // Each batch takes its share of the penalty, 0.512 of it for 512 items out of 1000, so
            // one epoch applies it once in total.
            const double scale = options.penalty * double(to - from) / double(weighted.size());
            for (int i = 0; i < Count; ++i) {
                const double spread = TypicalSpread[size_t(i)];
                gradient[size_t(i)] += 2 * (w[size_t(i)] - start[size_t(i)]) / (spread * spread) * scale;
            }

            ++step;
            // Falls along half a cosine from the full rate at step 1. With 10 steps and a rate of
            // 0.04, step 6 uses 0.02 and step 10 about 0.001.
            const double rate = options.learningRate * (1 + std::cos(std::numbers::pi * (step - 1) / steps)) / 2;
            for (int i = 0; i < Count; ++i) {
                // A gradient that is not finite counts as zero; otherwise it would stay in the
                // running means m and v and spoil all later steps of this weight.
                const double g = std::isfinite(gradient[size_t(i)]) ? gradient[size_t(i)] : 0;
                m[size_t(i)] = Beta1 * m[size_t(i)] + (1 - Beta1) * g;
                v[size_t(i)] = Beta2 * v[size_t(i)] + (1 - Beta2) * g * g;
                // Makes up for m and v starting at zero: at step 1, m is 0.1 g and dividing by 0.1
                // gives g back.
                const double mHat = m[size_t(i)] / (1 - std::pow(Beta1, step));
                const double vHat = v[size_t(i)] / (1 - std::pow(Beta2, step));
                w[size_t(i)] -= rate * mHat / (std::sqrt(vHat) + Epsilon);
            }
            clip(w, options.relearningSteps);
            // Returns before fit.w is set, so a cancelled fit carries the default weights even if
            // an earlier epoch improved on the start.
            if (progress && !progress(step, total)) {
                fit.outcome = Fit::Outcome::Cancelled;
                return fit;
            }
        }
        // Measured over all weighted items, since the last epoch need not be the best one.
        const double loss = weightedLoss(w, weighted) + penaltyOf(w, start, options.penalty);
        if (loss < bestLoss) {
            bestLoss = loss;
            best = w;
        }
    }

    // The fitted first stabilities, in order again.
    std::array<std::optional<double>, 4> fittedFirst;
    // All four are set, so orderAndFill has none to fill and only reorders and clamps. A rating
    // never seen has a count of 0 and gives way to a seen one when the pair is out of order.
    for (int i = 0; i < 4; ++i)
        fittedFirst[size_t(i)] = best[size_t(i)];
    const std::array<double, 4> ordered = orderAndFill(fittedFirst, first.counts);
    std::copy(ordered.begin(), ordered.end(), best.begin());
    fit.w = best;
    fit.outcome = Fit::Outcome::Fitted;
    return fit;
}

} // namespace kzw::fsrs
