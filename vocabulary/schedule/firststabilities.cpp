#include "vocabulary/schedule/firststabilities.h"

#include "vocabulary/schedule/trainingmodel.h"

#include <algorithm>
#include <cmath>

namespace kzw::fsrs::training {

namespace {

// The answers after the first that were given on a later day.
int laterDayAnswers(const TrainingItem& item) {
    return int(std::count_if(item.reviews.begin() + 1, item.reviews.end(),
                             [](const Review& r) { return r.deltaDays > 0; }));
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

} // namespace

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

} // namespace kzw::fsrs::training
