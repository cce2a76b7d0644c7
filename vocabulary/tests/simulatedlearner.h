#pragma once

// A learner simulated for the optimiser's and the plan's tests: their memory follows known
// parameters, their words are scheduled the program's way.

#include "vocabulary/schedule/fsrs.h"
#include "vocabulary/schedule/optimizer.h"

#include <cstdint>
#include <set>
#include <random>
#include <vector>

namespace kzw::test {

struct LearnerSetup {
    fsrs::Weights truth = fsrs::defaultWeights(); // how the learner's memory really works
    int newWordsPerDay = 20;
    int answers = 5000;       // answers to give before stopping
    std::uint64_t seed = 1;
    int days = 0;             // days to study before stopping (0: until the answers are given)
    int words = 0;            // words in the book (0: as many as it takes)
    fsrs::Weights scheduled = fsrs::defaultWeights(); // what the program schedules with
};

inline constexpr fsrs::Millis LearnerStart = 1735722000000; // 2025-01-01 09:00 UTC

// The learner's answers: each day at 09:00 UTC from 2025-01-01 (LearnerStart) on, every word due by then and the
// day's new words, learning steps followed within the day (8 seconds an answer). A word is
// recalled with the probability its true memory gives; a recalled word is rated hard, good or easy
// (1:8:1), a first answer again, hard, good or easy (25:10:50:15).
inline std::vector<fsrs::TimedAnswer> simulateLearner(const LearnerSetup& setup) {
    using namespace fsrs;
    constexpr Millis Minute = 60'000, Day = 24 * 60 * Minute;
    const Millis start = LearnerStart;
    Parameters scheduledParameters;
    scheduledParameters.w = setup.scheduled;
    const Scheduler schedule(scheduledParameters); // the program's
    Parameters trueParameters;
    trueParameters.w = setup.truth;
    const Scheduler memory(trueParameters);
    std::mt19937_64 random(setup.seed);
    const auto uniform = [&random] { return double(random() >> 11) * 0x1.0p-53; };
    const auto firstRating = [&] {
        const double u = uniform();
        return u < 0.25 ? Rating::Again : u < 0.35 ? Rating::Hard : u < 0.85 ? Rating::Good : Rating::Easy;
    };
    struct Word {
        Card scheduled;
        Card remembered;
    };
    std::vector<Word> words;
    std::set<std::pair<Millis, size_t>> queue; // every word by its due time
    std::vector<TimedAnswer> answers;
    const auto answer = [&](size_t index, Millis now, bool first) {
        Word& w = words[index];
        queue.erase({w.scheduled.due, index});
        Rating rating;
        if (first) {
            rating = firstRating();
        } else if (uniform() < memory.retrievability(w.remembered, now)) {
            const double u = uniform();
            rating = u < 0.1 ? Rating::Hard : u < 0.9 ? Rating::Good : Rating::Easy;
        } else {
            rating = Rating::Again;
        }
        w.scheduled = schedule.next(w.scheduled, now, rating);
        w.remembered = memory.next(w.remembered, now, rating);
        queue.insert({w.scheduled.due, index});
        answers.push_back({std::int64_t(index), now, rating});
    };
    const auto going = [&](int day) { return setup.days > 0 ? day < setup.days : int(answers.size()) < setup.answers; };
    for (int day = 0; going(day); ++day) {
        Millis now = start + day * Day;
        for (int n = 0; n < setup.newWordsPerDay && (setup.days > 0 || int(answers.size()) < setup.answers) &&
                        (setup.words == 0 || int(words.size()) < setup.words);
             ++n) {
            words.push_back({});
            answer(words.size() - 1, now, true);
            now += 8000;
        }
        // The day's session: whatever falls due within it, earliest first, until two hours are over.
        const Millis end = start + day * Day + 2 * 60 * Minute;
        while (now < end && (setup.days > 0 || int(answers.size()) < setup.answers) && !queue.empty()) {
            const auto [when, index] = *queue.begin();
            if (when >= end)
                break;
            now = std::max(now, when);
            answer(index, now, false);
            now += 8000;
        }
    }
    return answers;
}

} // namespace kzw::test
