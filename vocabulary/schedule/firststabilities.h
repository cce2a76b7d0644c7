#pragma once

// The four first stabilities, fitted before the descent from each first rating and how the first
// later answer went, and kept in order of the ratings after it. For the optimiser's sources only.

#include "vocabulary/schedule/optimizer.h"

#include <array>
#include <map>
#include <optional>
#include <vector>

namespace kzw::fsrs::training {

// For each first rating, the items whose last answer is the word's first one on a later day,
// grouped by that answer's interval.
using FirstIntervals = std::map<int, std::map<int, std::vector<size_t>>>;
FirstIntervals firstIntervals(const std::vector<TrainingItem>& items);

// Leaves out, for each first rating, the rarest first intervals (at least 20 items or a twentieth
// of them, and any interval seen fewer than 6 times): they say more about chance than about the
// learner. Returns the first intervals left out, by first rating.
std::map<int, std::vector<int>> rareFirstIntervals(FirstIntervals& groups);

// Makes the four first stabilities grow with the rating (where a pair is out of order, the one
// fitted on more items wins) and fills ratings never seen first from those that were.
std::array<double, 4> orderAndFill(std::array<std::optional<double>, 4> s, const std::array<int, 4>& counts);

struct FirstStabilities {
    std::array<double, 4> stabilities;
    std::array<int, 4> counts; // items each was fitted on
};
FirstStabilities fitFirstStabilities(const FirstIntervals& groups, const std::vector<TrainingItem>& items);

} // namespace kzw::fsrs::training
