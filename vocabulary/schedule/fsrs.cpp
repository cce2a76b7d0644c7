/*
 * Works out a card's next memory state and due time from one answer. next() counts the UTC days
 * since the last review and estimates recall, nextMemory() turns these into a new difficulty and
 * stability, and the due time then comes either from the minute steps in applySteps() or from day
 * intervals compared with each other. The formulas read only the parameters and the constants
 * derived from them in the constructor, and next() returns a changed copy of the card.
 */
#include "vocabulary/schedule/fsrs.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace kzw::fsrs {

namespace {

constexpr double MinStability = 1e-3;
constexpr double MaxStability = 36500;
constexpr Millis MinuteMs = 60'000;
constexpr Millis DayMs = 86'400'000;

// Rounds half-way cases up, towards +infinity (what the reference's Math.round does; std::round
// rounds them away from zero).
double roundHalfUp(double x) {
    // For -2.5 the floor is -3 and the fraction 0.5, so the result is -2. Testing the fraction
    // avoids adding 0.5 to x, a sum that can itself round up just below a half.
    const double down = std::floor(x);
    return x - down >= 0.5 ? down + 1 : down;
}

double round8(double x) {
    constexpr double Scale = 1e8;
    return roundHalfUp(x * Scale) / Scale;
}

Millis floorDiv(Millis value, Millis divisor) {
    // Division truncates towards zero, so a negative inexact quotient is lowered by one: -1 ms
    // belongs to day -1, not day 0.
    Millis q = value / divisor;
    if ((value % divisor != 0) && ((value < 0) != (divisor < 0)))
        --q;
    return q;
}

int grade(Rating rating) {
    return int(rating);
}

} // namespace

// Counts UTC midnights crossed, not spans of 24 hours: 23:59 to 00:01 is 1 day, 00:01 to 23:59 on
// the same date is 0.
int utcDaysBetween(Millis from, Millis to) {
    return int(floorDiv(to, DayMs) - floorDiv(from, DayMs));
}

Scheduler::Scheduler(Parameters parameters)
    : m_p(std::move(parameters)) {
    // Written as a negated range so that NaN is refused too.
    if (!(m_p.requestRetention > 0 && m_p.requestRetention <= 1))
        throw std::invalid_argument("requested retention must lie in (0, 1]");
    m_decay = -m_p.w[20];
    // Chosen so that the forgetting curve gives 0.9 when the elapsed days equal the stability.
    m_factor = round8(std::exp(std::log(0.9) / m_decay) - 1);
    // The curve solved for time, per unit of stability. A requested retention of 0.9 gives about
    // 1, so the interval is then about the stability in days.
    m_intervalModifier = round8((std::pow(m_p.requestRetention, 1 / m_decay) - 1) / m_factor);
}

double Scheduler::forgettingCurve(double elapsedDays, double stability) const {
    return round8(std::pow(1 + m_factor * elapsedDays / stability, m_decay));
}

double Scheduler::initialDifficulty(Rating rating) const {
    const auto& w = m_p.w;
    // Left unclamped: nextDifficulty() mixes in the raw value, while nextMemory() clamps it for a
    // first answer.
    return round8(w[4] - std::exp((grade(rating) - 1) * w[5]) + 1);
}

double Scheduler::nextDifficulty(double d, Rating rating) const {
    const auto& w = m_p.w;
    const double delta = -w[6] * (grade(rating) - 3);
    // Linear damping: the closer to 10, the smaller the step.
    const double damped = d + round8(delta * (10 - d) / 9);
    // Mean reversion towards the difficulty of a first "easy".
    const double reverted = round8(w[7] * initialDifficulty(Rating::Easy) + (1 - w[7]) * damped);
    return std::clamp(reverted, 1.0, 10.0);
}

double Scheduler::recallStability(double d, double s, double r, Rating rating) const {
    const auto& w = m_p.w;
    const double hardPenalty = rating == Rating::Hard ? w[15] : 1;
    const double easyBonus = rating == Rating::Easy ? w[16] : 1;
    // With r = 1 the recall term is 0 and the stability stays at s.
    const double grown = s * (1 + std::exp(w[8]) * (11 - d) * std::pow(s, -w[9]) *
                                      (std::exp((1 - r) * w[10]) - 1) * hardPenalty * easyBonus);
    return round8(std::clamp(grown, MinStability, MaxStability));
}

double Scheduler::forgetStability(double d, double s, double r) const {
    const auto& w = m_p.w;
    const double after =
        w[11] * std::pow(d, -w[12]) * (std::pow(s + 1, w[13]) - 1) * std::exp((1 - r) * w[14]);
    return round8(std::clamp(after, MinStability, MaxStability));
}

double Scheduler::shortTermStability(double s, Rating rating) const {
    const auto& w = m_p.w;
    const double increase = std::pow(s, -w[19]) * std::exp(w[17] * (grade(rating) - 3 + w[18]));
    // From Hard upwards a same-day answer cannot shrink the stability; Again can.
    const double masked = rating >= Rating::Hard ? std::max(increase, 1.0) : increase;
    return round8(std::clamp(s * masked, MinStability, MaxStability));
}

Scheduler::Memory Scheduler::nextMemory(const Card& card, int elapsedDays, Rating rating, double recall) const {
    const double d = card.difficulty;
    const double s = card.stability;
    // Both zero means the card has no memory yet, so the first values depend on the rating alone.
    if (d == 0 && s == 0)
        return {std::clamp(initialDifficulty(rating), 1.0, 10.0), std::max(m_p.w[grade(rating) - 1], 0.1)};
    double stability;
    if (elapsedDays == 0) {
        stability = shortTermStability(s, rating);
    } else if (rating == Rating::Again) {
        const auto& w = m_p.w;
        // Used as a ceiling through std::min: if the exponential is 2, forgetting at stability 10
        // leaves at most 5.
        const double floor = round8(s / std::exp(w[17] * w[18]));
        stability = std::min(std::max(floor, MinStability), forgetStability(d, s, recall));
    } else {
        stability = recallStability(d, s, recall, rating);
    }
    return {nextDifficulty(d, rating), stability};
}

int Scheduler::interval(double stability) const {
    const double days = std::max(1.0, roundHalfUp(stability * m_intervalModifier));
    // The cap is applied while the value is still a double, so the conversion to int gets a
    // bounded number.
    return int(std::min(days, double(m_p.maximumInterval)));
}

// Expects next.stability to be set already, since a card that leaves the steps takes its interval
// from it.
void Scheduler::applySteps(Card& next, const Card& current, Rating rating, State learningState, Millis now) const {
    const bool relearning = current.state == State::Relearning || current.state == State::Review;
    const std::vector<int>& steps = relearning ? m_p.relearningSteps : m_p.learningSteps;
    const int step = std::max(0, current.learningStep);
    const int count = int(steps.size());

    // Staying at 0 means no step applies, as for Easy or for Good on the last step; the card then
    // goes to day intervals.
    double minutes = 0;
    int nextStep = 0;
    if (count > 0 && step < count) {
        if (current.state == State::Review) {
            if (rating == Rating::Again)
                minutes = steps[size_t(step)];
        } else if (rating == Rating::Again) {
            minutes = steps[0];
        } else if (rating == Rating::Hard) {
            // Steps of 1 and 10 minutes give 5.5, rounded to 6; a single step of 10 gives 15.
            minutes = count == 1 ? roundHalfUp(steps[0] * 1.5) : roundHalfUp((steps[0] + steps[1]) / 2.0);
            nextStep = step;
        } else if (rating == Rating::Good && step + 1 < count && steps[size_t(step) + 1] != 0) {
            minutes = steps[size_t(step) + 1];
            nextStep = step + 1;
        }
    }

    if (minutes > 0 && minutes < 1440) {
        next.learningStep = nextStep;
        next.scheduledDays = 0;
        next.state = learningState;
        next.due = now + Millis(roundHalfUp(minutes)) * MinuteMs;
        return;
    }
    next.state = State::Review;
    // A step of a day or more counts as review but keeps its step index: 2880 minutes is 2 days.
    if (minutes >= 1440) {
        next.learningStep = nextStep;
        next.due = now + Millis(roundHalfUp(minutes)) * MinuteMs;
        next.scheduledDays = int(std::floor(minutes / 1440));
    } else {
        next.learningStep = 0;
        next.scheduledDays = interval(next.stability);
        next.due = now + Millis(next.scheduledDays) * DayMs;
    }
}

Card Scheduler::next(const Card& card, Millis now, Rating rating) const {
    // A lastReview of 0 stands for no review, not for a date in 1970.
    const bool seenBefore = card.state != State::New && card.lastReview != 0;
    const int elapsed = seenBefore ? utcDaysBetween(card.lastReview, now) : 0;
    if (elapsed < 0)
        throw std::invalid_argument("an answer cannot come before the card's last review");

    // State and learning step keep their old values here, because applySteps() chooses its steps
    // by them.
    Card current = card;
    current.lastReview = now;
    current.elapsedDays = elapsed;
    current.reps += 1;

    const auto withMemory = [&](Rating r, double recall) {
        const Memory memory = nextMemory(current, elapsed, r, recall);
        Card next = current;
        next.difficulty = memory.difficulty;
        next.stability = memory.stability;
        return next;
    };
    const auto recallNow = [&] {
        // Zero stability would be a division by zero in the curve.
        return current.stability > 0 ? forgettingCurve(elapsed, current.stability) : 0.0;
    };

    if (card.state != State::Review) {
        Card next = withMemory(rating, recallNow());
        // A new card enters Learning; a learning or relearning card keeps its state while steps
        // remain.
        applySteps(next, current, rating, card.state == State::New ? State::Learning : card.state, now);
        return next;
    }

    const double recall = recallNow();
    if (rating == Rating::Again) {
        Card next = withMemory(Rating::Again, recall);
        applySteps(next, current, Rating::Again, State::Relearning, now);
        next.lapses += 1;
        return next;
    }
    // Hard, good and easy are scheduled together: each gets a longer interval than the one before.
    const Card hard = withMemory(Rating::Hard, recall);
    const Card good = withMemory(Rating::Good, recall);
    const Card easy = withMemory(Rating::Easy, recall);
    // Raw intervals of 5, 4 and 4 days become 4 for hard, 5 for good and 6 for easy.
    const int hardDays = std::min(interval(hard.stability), interval(good.stability));
    const int goodDays = std::max(interval(good.stability), hardDays + 1);
    const int easyDays = std::max(interval(easy.stability), goodDays + 1);

    Card next = rating == Rating::Hard ? hard : rating == Rating::Good ? good : easy;
    next.scheduledDays = rating == Rating::Hard ? hardDays : rating == Rating::Good ? goodDays : easyDays;
    next.due = now + Millis(next.scheduledDays) * DayMs;
    next.state = State::Review;
    next.learningStep = 0;
    return next;
}

double Scheduler::retrievability(const Card& card, Millis now) const {
    if (card.state == State::New || card.stability <= 0)
        return 1;
    // A time before the last review counts as 0 days here, whereas next() throws for an earlier
    // UTC day.
    return forgettingCurve(std::max(0, utcDaysBetween(card.lastReview, now)), card.stability);
}

} // namespace kzw::fsrs
