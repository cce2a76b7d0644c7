#include "vocabulary/schedule/optimizer.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <optional>

namespace kzw::fsrs {

namespace {

constexpr int Count = 21;
constexpr double MinStability = 1e-3;
constexpr double MaxStability = 36500;
constexpr double MaxFirstStability = 100;

// How far each parameter usually lies from the defaults across learners: the penalty measures a
// step away from the start in these units.
constexpr std::array<double, Count> TypicalSpread = {6.43, 9.66, 17.58, 27.85, 0.57, 0.28, 0.6,
                                                     0.12, 0.39, 0.18,  0.33,  0.3,  0.09, 0.16,
                                                     0.57, 0.25, 1.03,  0.31,  0.32, 0.14, 0.27};

// A value with its derivatives by every parameter (forward-mode differentiation): the descent
// needs the gradient of the loss, and 21 parameters make carrying them along the cheapest way.
struct Dual {
    double v = 0;
    std::array<double, Count> d{};

    Dual() = default;
    Dual(double value) : v(value) {}
    static Dual parameter(double value, int index) {
        Dual x(value);
        x.d[size_t(index)] = 1;
        return x;
    }
};

// f(x) with f'(x) = slope: the chain rule.
Dual chain(const Dual& x, double value, double slope) {
    Dual r(value);
    for (int i = 0; i < Count; ++i)
        r.d[size_t(i)] = slope * x.d[size_t(i)];
    return r;
}

Dual operator+(const Dual& a, const Dual& b) {
    Dual r(a.v + b.v);
    for (int i = 0; i < Count; ++i)
        r.d[size_t(i)] = a.d[size_t(i)] + b.d[size_t(i)];
    return r;
}
Dual operator-(const Dual& a, const Dual& b) {
    Dual r(a.v - b.v);
    for (int i = 0; i < Count; ++i)
        r.d[size_t(i)] = a.d[size_t(i)] - b.d[size_t(i)];
    return r;
}
Dual operator+(const Dual& a, double b) {
    Dual r = a;
    r.v += b;
    return r;
}
Dual operator+(double a, const Dual& b) {
    return b + a;
}
Dual operator-(const Dual& a, double b) {
    return a + -b;
}
Dual operator-(double a, const Dual& b) {
    return chain(b, a - b.v, -1);
}
Dual operator*(const Dual& a, double b) {
    return chain(a, a.v * b, b);
}
Dual operator*(double a, const Dual& b) {
    return chain(b, a * b.v, a);
}
Dual operator/(const Dual& a, double b) {
    return chain(a, a.v / b, 1 / b);
}
Dual operator-(const Dual& a) {
    return chain(a, -a.v, -1);
}
Dual operator*(const Dual& a, const Dual& b) {
    Dual r(a.v * b.v);
    for (int i = 0; i < Count; ++i)
        r.d[size_t(i)] = a.d[size_t(i)] * b.v + a.v * b.d[size_t(i)];
    return r;
}
Dual operator/(const Dual& a, const Dual& b) {
    Dual r(a.v / b.v);
    for (int i = 0; i < Count; ++i)
        r.d[size_t(i)] = (a.d[size_t(i)] * b.v - a.v * b.d[size_t(i)]) / (b.v * b.v);
    return r;
}
double expOf(double x) {
    return std::exp(x);
}
double logOf(double x) {
    return std::log(x);
}
double powOf(double x, double y) {
    return std::pow(x, y);
}
Dual expOf(const Dual& x) {
    const double e = std::exp(x.v);
    return chain(x, e, e);
}
Dual logOf(const Dual& x) {
    return chain(x, std::log(x.v), 1 / x.v);
}
// x^y for x > 0.
Dual powOf(const Dual& x, const Dual& y) {
    const double p = std::pow(x.v, y.v);
    Dual r(p);
    const double byX = y.v * std::pow(x.v, y.v - 1);
    const double byY = p * std::log(x.v);
    for (int i = 0; i < Count; ++i)
        r.d[size_t(i)] = byX * x.d[size_t(i)] + byY * y.d[size_t(i)];
    return r;
}

double value(double x) {
    return x;
}
double value(const Dual& x) {
    return x.v;
}

// Bounded to [low, high]; outside the bounds the value no longer moves with the parameters.
template <typename T> T clamped(const T& x, double low, double high) {
    if (value(x) < low)
        return T(low);
    if (value(x) > high)
        return T(high);
    return x;
}
template <typename T> T smaller(const T& a, const T& b) {
    return value(b) < value(a) ? b : a;
}

// The model the scheduler uses, unrounded, over parameters of type T (plain or with derivatives).
template <typename T> class Model {
public:
    explicit Model(const std::array<T, Count>& w)
        : m_w(w)
        , m_decay(-w[20])
        , m_factor(expOf(std::log(0.9) / m_decay) - T(1)) {}

    struct Memory {
        T stability;
        T difficulty;
    };

    T recall(double days, const T& stability) const {
        return powOf(1.0 + m_factor * days / stability, m_decay);
    }

    Memory first(int rating) const {
        return {clamped(m_w[size_t(rating - 1)], MinStability, MaxStability),
                clamped(initialDifficulty(rating), 1, 10)};
    }

    Memory next(const Memory& m, const Review& review) const {
        const auto& w = m_w;
        const int g = review.rating;
        const T& s = m.stability;
        const T& d = m.difficulty;
        T stability;
        if (review.deltaDays == 0) {
            T increase = expOf(w[17] * (w[18] + double(g - 3))) * powOf(s, -w[19]);
            if (g >= 2 && value(increase) < 1)
                increase = T(1);
            stability = s * increase;
        } else {
            const T r = recall(review.deltaDays, s);
            if (g == 1) {
                const T forgotten = w[11] * powOf(d, -w[12]) * (powOf(s + 1.0, w[13]) - 1.0) * expOf((1.0 - r) * w[14]);
                stability = smaller(forgotten, s / expOf(w[17] * w[18]));
            } else {
                T growth = expOf(w[8]) * (11.0 - d) * powOf(s, -w[9]) * (expOf((1.0 - r) * w[10]) - 1.0);
                if (g == 2)
                    growth = growth * w[15];
                if (g == 4)
                    growth = growth * w[16];
                stability = s * (growth + 1.0);
            }
        }
        const T damped = d + double(3 - g) / 9 * w[6] * (10.0 - d);
        const T reverted = w[7] * initialDifficulty(4) + (1.0 - w[7]) * damped;
        return {clamped(stability, MinStability, MaxStability), clamped(reverted, 1, 10)};
    }

    // The predicted recall of the item's last answer.
    T predict(const TrainingItem& item) const {
        const std::vector<Review>& reviews = item.reviews;
        Memory m = first(reviews.front().rating);
        for (size_t i = 1; i + 1 < reviews.size(); ++i)
            m = next(m, reviews[i]);
        return clamped(recall(reviews.back().deltaDays, m.stability), 1e-9, 1 - 1e-9);
    }

private:
    T initialDifficulty(int rating) const {
        return m_w[4] - expOf(m_w[5] * double(rating - 1)) + 1.0;
    }

    std::array<T, Count> m_w;
    T m_decay;
    T m_factor;
};

bool recalled(const TrainingItem& item) {
    return item.reviews.back().rating > 1;
}

// The answers after the first that were given on a later day.
int laterDayAnswers(const TrainingItem& item) {
    return int(std::count_if(item.reviews.begin() + 1, item.reviews.end(),
                             [](const Review& r) { return r.deltaDays > 0; }));
}

// ---- The first stabilities ----

// For each first rating, the items whose last answer is the word's first one on a later day,
// grouped by that answer's interval.
using FirstIntervals = std::map<int, std::map<int, std::vector<size_t>>>;

FirstIntervals firstIntervals(const std::vector<TrainingItem>& items) {
    FirstIntervals groups;
    for (size_t i = 0; i < items.size(); ++i) {
        if (laterDayAnswers(items[i]) == 1)
            groups[items[i].reviews.front().rating][items[i].reviews.back().deltaDays].push_back(i);
    }
    return groups;
}

// Leaves out, for each first rating, the rarest first intervals (at least 20 items or a twentieth
// of them, and any interval seen fewer than 6 times): they say more about chance than about the
// learner. Returns the first intervals left out, by first rating.
std::map<int, std::vector<int>> rareFirstIntervals(FirstIntervals& groups) {
    std::map<int, std::vector<int>> removed;
    for (auto& [rating, byInterval] : groups) {
        std::vector<std::pair<int, size_t>> sizes; // interval, items
        size_t total = 0;
        for (const auto& [interval, members] : byInterval) {
            sizes.emplace_back(interval, members.size());
            total += members.size();
        }
        // Rarest first; among equally rare ones the shortest interval first.
        std::sort(sizes.begin(), sizes.end(), [](const auto& a, const auto& b) {
            return a.second != b.second ? a.second < b.second : a.first < b.first;
        });
        const size_t quota = std::max<size_t>(20, total / 20);
        size_t taken = 0;
        for (const auto& [interval, size] : sizes) {
            if (taken + size < quota)
                taken += size;
            else if (size >= 6)
                continue;
            removed[rating].push_back(interval);
        }
        for (int interval : removed[rating])
            byInterval.erase(interval);
    }
    return removed;
}

double firstStabilityLoss(const std::vector<std::array<double, 3>>& points, double s, double defaultS,
                          const Model<double>& model) {
    double loss = 0;
    for (const auto& [days, recallRate, count] : points) {
        const double r = model.recall(days, s);
        loss -= (recallRate * std::log(r) + (1 - recallRate) * std::log(1 - r)) * std::sqrt(count);
    }
    return loss + std::abs(s - defaultS) / 16; // a light pull towards the default
}

// The stability after a first rating that best explains how the first later answers went, by a
// ternary search; the recall rates are smoothed towards the learner's average.
double fitFirstStability(const std::map<int, std::vector<size_t>>& byInterval,
                         const std::vector<TrainingItem>& items, double averageRecall, double defaultS,
                         const Model<double>& model) {
    std::vector<std::array<double, 3>> points; // interval, recall rate, items
    double n = 0;
    for (const auto& [interval, members] : byInterval)
        n += double(members.size());
    for (const auto& [interval, members] : byInterval) {
        const double rate =
            double(std::count_if(members.begin(), members.end(), [&](size_t i) { return recalled(items[i]); })) /
            double(members.size());
        points.push_back({double(interval), (rate * n + averageRecall) / (n + 1), double(members.size())});
    }
    double low = MinStability, high = MaxFirstStability;
    for (int i = 0; i < 1000 && high - low > 1e-7; ++i) {
        const double a = low + (high - low) / 3, b = high - (high - low) / 3;
        if (firstStabilityLoss(points, a, defaultS, model) < firstStabilityLoss(points, b, defaultS, model))
            high = b;
        else
            low = a;
    }
    return (low + high) / 2;
}

// Makes the four first stabilities grow with the rating (where a pair is out of order, the one
// fitted on more items wins) and fills ratings never seen first from those that were: in
// logarithms, hard lies 3/5 of the way from good to again, and good 3/5 of the way from hard to
// easy. With one rating seen, the defaults are scaled to it.
std::array<double, 4> orderAndFill(std::array<std::optional<double>, 4> s, const std::array<int, 4>& counts) {
    for (const auto& [a, b] : {std::pair{0, 1}, {1, 2}, {2, 3}, {0, 2}, {1, 3}, {0, 3}}) {
        if (s[size_t(a)] && s[size_t(b)] && *s[size_t(a)] > *s[size_t(b)]) {
            if (counts[size_t(a)] > counts[size_t(b)])
                s[size_t(b)] = s[size_t(a)];
            else
                s[size_t(a)] = s[size_t(b)];
        }
    }
    const int known = int(std::count_if(s.begin(), s.end(), [](const auto& v) { return v.has_value(); }));
    const Weights defaults = defaultWeights();
    std::array<double, 4> filled{};
    if (known == 0) {
        std::copy_n(defaults.begin(), 4, filled.begin());
    } else if (known == 1) {
        const int seen = int(std::find_if(s.begin(), s.end(), [](const auto& v) { return v.has_value(); }) - s.begin());
        const double scale = *s[size_t(seen)] / defaults[size_t(seen)];
        for (int i = 0; i < 4; ++i)
            filled[size_t(i)] = defaults[size_t(i)] * scale;
    } else {
        // l1 = 3/5 l0 + 2/5 l2 and l2 = 2/5 l1 + 3/5 l3: two linear equations in the logarithms.
        constexpr double a = 3.0 / 5, b = 3.0 / 5;
        const std::array<std::array<double, 4>, 2> equations = {{{a, -1, 1 - a, 0}, {0, 1 - b, -1, b}}};
        std::array<double, 4> l{};
        std::vector<int> unknown;
        for (int i = 0; i < 4; ++i) {
            if (s[size_t(i)])
                l[size_t(i)] = std::log(*s[size_t(i)]);
            else
                unknown.push_back(i);
        }
        const auto rest = [&](const std::array<double, 4>& e) { // the known part, moved to the right
            double sum = 0;
            for (int i = 0; i < 4; ++i)
                if (s[size_t(i)])
                    sum -= e[size_t(i)] * l[size_t(i)];
            return sum;
        };
        if (unknown.size() == 1) {
            // Again and hard follow from the first equation, good and easy from the second.
            const auto& e = equations[unknown[0] < 2 ? 0 : 1];
            l[size_t(unknown[0])] = rest(e) / e[size_t(unknown[0])];
        } else if (unknown.size() == 2) {
            const auto& e0 = equations[0];
            const auto& e1 = equations[1];
            const int x = unknown[0], y = unknown[1];
            const double det = e0[size_t(x)] * e1[size_t(y)] - e0[size_t(y)] * e1[size_t(x)];
            l[size_t(x)] = (rest(e0) * e1[size_t(y)] - e0[size_t(y)] * rest(e1)) / det;
            l[size_t(y)] = (e0[size_t(x)] * rest(e1) - rest(e0) * e1[size_t(x)]) / det;
        }
        for (int i = 0; i < 4; ++i)
            filled[size_t(i)] = std::exp(l[size_t(i)]);
    }
    for (double& v : filled)
        v = std::clamp(v, MinStability, MaxFirstStability);
    return filled;
}

struct FirstStabilities {
    std::array<double, 4> stabilities;
    std::array<int, 4> counts; // items each was fitted on
};

FirstStabilities fitFirstStabilities(const FirstIntervals& groups, const std::vector<TrainingItem>& items) {
    const double averageRecall =
        double(std::count_if(items.begin(), items.end(), recalled)) / double(std::max<size_t>(1, items.size()));
    const Weights defaults = defaultWeights();
    const Model<double> model(defaults);
    std::array<std::optional<double>, 4> fitted;
    std::array<int, 4> counts{};
    for (const auto& [rating, byInterval] : groups) {
        if (byInterval.empty())
            continue;
        for (const auto& [interval, members] : byInterval)
            counts[size_t(rating - 1)] += int(members.size());
        fitted[size_t(rating - 1)] = fitFirstStability(byInterval, items, averageRecall, defaults[size_t(rating - 1)], model);
    }
    return {orderAndFill(fitted, counts), counts};
}

// ---- The descent ----

// A small seeded generator (splitmix64), the same on every computer.
class Shuffler {
public:
    explicit Shuffler(std::uint64_t seed) : m_state(seed) {}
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
    const TrainingItem* item;
    double weight;
};

void clip(Weights& w, int relearningSteps) {
    const auto& bounds = weightBounds();
    for (int i = 0; i < Count; ++i)
        w[size_t(i)] = std::clamp(w[size_t(i)], bounds[size_t(i)].first, bounds[size_t(i)].second);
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
        loss -= x.weight * std::log(recalled(*x.item) ? r : 1 - r);
    }
    return loss;
}

} // namespace

Weights defaultWeights() {
    return Parameters{}.w;
}

const std::array<std::pair<double, double>, 21>& weightBounds() {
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
        const int bin = std::min(Bins - 1, int(r * Bins));
        predicted[size_t(bin)] += r;
        actual[size_t(bin)] += y ? 1 : 0;
        counts[size_t(bin)] += 1;
    }
    e.items = int(items.size());
    if (items.empty())
        return e;
    e.logLoss /= double(items.size());
    double squares = 0;
    for (int b = 0; b < Bins; ++b) {
        if (counts[size_t(b)] > 0) {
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
    const std::map<int, std::vector<int>> rare = rareFirstIntervals(groups);
    const auto kept = [&](const TrainingItem& item) {
        const auto removed = rare.find(item.reviews.front().rating);
        if (removed == rare.end())
            return true;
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

    const FirstStabilities first = fitFirstStabilities(groups, items);
    Weights w = defaultWeights();
    std::copy(first.stabilities.begin(), first.stabilities.end(), w.begin());
    clip(w, options.relearningSteps);
    const Weights start = w;

    // Recent answers weigh more: from a quarter for the oldest to one for the newest.
    std::vector<Weighted> weighted;
    const double last = std::max(1.0, double(training.size()) - 1);
    for (size_t i = 0; i < training.size(); ++i) {
        if (int(training[i]->reviews.size()) <= options.maxSequenceLength)
            weighted.push_back({training[i], 0.25 + 0.75 * std::pow(double(i) / last, 3)});
    }
    // Batches of histories of like length; their order is shuffled every epoch.
    std::stable_sort(weighted.begin(), weighted.end(), [](const Weighted& a, const Weighted& b) {
        return a.item->reviews.size() < b.item->reviews.size();
    });
    std::vector<std::pair<size_t, size_t>> batches; // first item, end
    for (size_t i = 0; i < weighted.size(); i += size_t(options.batchSize))
        batches.emplace_back(i, std::min(weighted.size(), i + size_t(options.batchSize)));

    const int total = int(batches.size()) * options.epochs;
    const double steps = double(weighted.size() / size_t(options.batchSize) + 1) * options.epochs;
    constexpr double Beta1 = 0.9, Beta2 = 0.999, Epsilon = 1e-8;
    std::array<double, Count> m{}, v{};
    Shuffler shuffler(options.seed);
    Weights best = w;
    double bestLoss = weightedLoss(w, weighted) + penaltyOf(w, start, options.penalty);
    int step = 0;
    for (int epoch = 0; epoch < options.epochs; ++epoch) {
        shuffler.shuffle(batches);
        for (const auto& [from, to] : batches) {
            std::array<Dual, Count> dw;
            for (int i = 0; i < Count; ++i)
                dw[size_t(i)] = Dual::parameter(w[size_t(i)], i);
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
            const double scale = options.penalty * double(to - from) / double(weighted.size());
            for (int i = 0; i < Count; ++i) {
                const double spread = TypicalSpread[size_t(i)];
                gradient[size_t(i)] += 2 * (w[size_t(i)] - start[size_t(i)]) / (spread * spread) * scale;
            }

            ++step;
            const double rate = options.learningRate * (1 + std::cos(std::numbers::pi * (step - 1) / steps)) / 2;
            for (int i = 0; i < Count; ++i) {
                const double g = std::isfinite(gradient[size_t(i)]) ? gradient[size_t(i)] : 0;
                m[size_t(i)] = Beta1 * m[size_t(i)] + (1 - Beta1) * g;
                v[size_t(i)] = Beta2 * v[size_t(i)] + (1 - Beta2) * g * g;
                const double mHat = m[size_t(i)] / (1 - std::pow(Beta1, step));
                const double vHat = v[size_t(i)] / (1 - std::pow(Beta2, step));
                w[size_t(i)] -= rate * mHat / (std::sqrt(vHat) + Epsilon);
            }
            clip(w, options.relearningSteps);
            if (progress && !progress(step, total)) {
                fit.outcome = Fit::Outcome::Cancelled;
                return fit;
            }
        }
        const double loss = weightedLoss(w, weighted) + penaltyOf(w, start, options.penalty);
        if (loss < bestLoss) {
            bestLoss = loss;
            best = w;
        }
    }

    // The fitted first stabilities, in order again.
    std::array<std::optional<double>, 4> fittedFirst;
    for (int i = 0; i < 4; ++i)
        fittedFirst[size_t(i)] = best[size_t(i)];
    const std::array<double, 4> ordered = orderAndFill(fittedFirst, first.counts);
    std::copy(ordered.begin(), ordered.end(), best.begin());
    fit.w = best;
    fit.outcome = Fit::Outcome::Fitted;
    return fit;
}

} // namespace kzw::fsrs
