/*
 * Replays a learner's answers to one word through the memory formulas and yields the chance of
 * recalling it at the last answer. A Model is built from one parameter set; predict() starts from
 * first(), carries the middle reviews through next() and turns the last gap into a probability
 * with recall(). T may carry derivatives, so powers and exponentials go through helpers such as
 * powOf and expOf. recalled() gives the observed outcome of that same last answer.
 */
#pragma once

// The memory model as the optimiser trains it: the scheduler's model, unrounded, over parameters
// that are plain numbers or carry their derivatives (see dual.h). For the optimiser's sources only.

#include "vocabulary/schedule/dual.h"
#include "vocabulary/schedule/optimizer.h"

#include <vector>

namespace kzw::fsrs::training {

constexpr double MinStability = 1e-3;
constexpr double MaxStability = 36500;
constexpr double MaxFirstStability = 100;

template <typename T> class Model {
public:
    // The factor makes recall() return 0.9 when days equals stability. With w[20] = 0.5 the decay
    // is -0.5 and the factor 0.9^-2 - 1, about 0.235; 1.235^-0.5 is 0.9 again. m_decay must stay
    // declared before m_factor, which reads it.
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
            // A second answer on the same day may lower stability only when the word was
            // forgotten.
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
        // Good leaves d as it is; again on d = 5 with w[6] = 3 gives 5 + 2/9 * 3 * 5, about 8.33.
        // The factor 10 - d shrinks the step near the top.
        const T damped = d + double(3 - g) / 9 * w[6] * (10.0 - d);
        const T reverted = w[7] * initialDifficulty(4) + (1.0 - w[7]) * damped;
        return {clamped(stability, MinStability, MaxStability), clamped(reverted, 1, 10)};
    }

    // The predicted recall of the item's last answer.
    T predict(const TrainingItem& item) const {
        const std::vector<Review>& reviews = item.reviews;
        Memory m = first(reviews.front().rating);
        // The last review is left out, since its rating is what is being predicted; only its gap
        // is used below. The item needs at least one review.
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

inline bool recalled(const TrainingItem& item) {
    return item.reviews.back().rating > 1;
}

} // namespace kzw::fsrs::training
