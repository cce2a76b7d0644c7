#pragma once

#include "vocabulary/schedule/fsrs.h"
#include "vocabulary/schedule/optimizer.h"

#include <array>
#include <cstdint>
#include <vector>

// A study plan for a word book: how many new words a day meet every word in time for an exam, and
// what that asks of the coming days, forecast by simulating them with the learner's own memory.
//
// Contract: pure and deterministic (a seeded simulation of our own); days are counted from the
// day of `start`, whole UTC days, as the scheduler counts them.
namespace kzw::fsrs {

// The new words a day that meet all `newWords` by `lead` days before the exam, `daysToExam` days
// from today (today counts as the first day); every word at once when that leaves no day.
int newWordsPerDay(int newWords, int daysToExam, int lead = 14);

struct PlanRequest {
    Weights w = defaultWeights(); // the learner's memory
    double requestRetention = 0.9;
    Millis start = 0;           // when today's session starts
    std::vector<Card> metWords; // the book's words met so far, as they stand
    int newWords = 0;           // the book's words not met yet
    int newPerDay = 20;
    int reviewLimit = 0;        // reviews a day at most (0: no limit); the least recalled go first
    double secondsPerAnswer = 8;
    int days = 365;             // how far to forecast
    // How the learner answers: a first answer again, hard, good or easy; a recalled word hard,
    // good or easy (their own shares, from the history).
    std::array<double, 4> firstRatings = {0.25, 0.10, 0.50, 0.15};
    std::array<double, 3> recalledRatings = {0.10, 0.80, 0.10};
    std::uint64_t seed = 1;
    int runs = 8; // simulations the forecast is the mean of
};

struct PlanDay {
    int newWords = 0;
    double reviews = 0; // answers to words met before, learning steps of the day included (a mean)
    double minutes = 0;
};

struct PlanForecast {
    std::vector<PlanDay> days;
    int finishDay = -1; // the day the last new word is met (0: today); -1 when not within the forecast
};

// The coming days as the plan makes them, the mean of `runs` simulations: each day's new words
// first, then every word due within the session (two hours from its start), the least recalled
// first up to the limit; a word forgotten or new goes through its learning steps the same day.
PlanForecast forecastPlan(const PlanRequest& request);

} // namespace kzw::fsrs
