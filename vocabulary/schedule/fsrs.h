#pragma once

#include <array>
#include <cstdint>
#include <vector>

// The memory model behind the learner's schedule: FSRS-6 with its published default parameters,
// short-term learning steps and no interval fuzz.
//
// Contract:
//  - Pure: no clock, no I/O, no global state. Every time is passed in as milliseconds since
//    1970-01-01 UTC; the same card, time and rating always give the same next card.
//  - Whole days between reviews are counted between UTC calendar dates, as the reference
//    implementation counts them; intervals in days are added as 24-hour periods.
//  - Numbers follow the reference implementation step for step (the same rounding to eight
//    decimals at the same places), so stability and difficulty agree with it to rounding and due
//    times agree to the millisecond.
namespace kzw::fsrs {

using Millis = std::int64_t;

enum class Rating { Again = 1, Hard = 2, Good = 3, Easy = 4 };
enum class State { New = 0, Learning = 1, Review = 2, Relearning = 3 };

// One word's memory state. A word never answered is the default card.
struct Card {
    State state = State::New;
    int learningStep = 0;   // index into the (re)learning steps while learning
    double stability = 0;   // days until recall falls to 90 %
    double difficulty = 0;  // 1 (easy) to 10 (hard)
    Millis due = 0;         // when the word should be seen again
    Millis lastReview = 0;  // the last answer; 0 for a new card
    int reps = 0;           // answers given
    int lapses = 0;         // times forgotten after reaching review
    int scheduledDays = 0;  // the interval the due time came from (0 while learning)
    int elapsedDays = 0;    // whole days since the answer before the last

    friend bool operator==(const Card&, const Card&) = default;
};

struct Parameters {
    std::array<double, 21> w = {0.212,  1.2931, 2.3065, 8.2956, 6.4133, 0.8334, 3.0194,
                                0.001,  1.8722, 0.1666, 0.796,  1.4835, 0.0614, 0.2629,
                                1.6483, 0.6014, 1.8729, 0.5425, 0.0912, 0.0658, 0.1542};
    double requestRetention = 0.9;
    int maximumInterval = 36500;        // days
    std::vector<int> learningSteps{1, 10}; // minutes
    std::vector<int> relearningSteps{10};  // minutes
};

class Scheduler final {
public:
    // Throws std::invalid_argument for a retention outside (0, 1].
    explicit Scheduler(Parameters parameters = {});

    // The card after answering `card` with `rating` at `now`. Throws std::invalid_argument when
    // `now` lies before the card's last review.
    Card next(const Card& card, Millis now, Rating rating) const;
    // The probability of recalling the card at `now` (1 for a new card).
    double retrievability(const Card& card, Millis now) const;

    const Parameters& parameters() const { return m_p; }

private:
    struct Memory {
        double difficulty;
        double stability;
    };
    Memory nextMemory(const Card& card, int elapsedDays, Rating rating, double recall) const;
    double initialDifficulty(Rating rating) const;
    double nextDifficulty(double difficulty, Rating rating) const;
    double recallStability(double d, double s, double r, Rating rating) const;
    double forgetStability(double d, double s, double r) const;
    double shortTermStability(double s, Rating rating) const;
    double forgettingCurve(double elapsedDays, double stability) const;
    int interval(double stability) const;
    void applySteps(Card& next, const Card& current, Rating rating, State learningState, Millis now) const;

    Parameters m_p;
    double m_decay;
    double m_factor;
    double m_intervalModifier;
};

// Whole UTC calendar days from `from` to `to` (negative when `to` is earlier).
int utcDaysBetween(Millis from, Millis to);

} // namespace kzw::fsrs
