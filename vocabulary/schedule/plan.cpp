/*
 * Forecasts the daily load of a study plan by playing out the coming days with the real Scheduler
 * and drawn answers. forecastPlan runs simulate under successive seeds and averages the reviews.
 * Within a run, a queue ordered by due time leads from day to day: new words enter it first, then
 * due cards are taken out, answered with the recall the scheduler predicts, and put back under
 * their new due time.
 */
#include "vocabulary/schedule/plan.h"

#include <algorithm>
#include <random>
#include <set>

namespace kzw::fsrs {

namespace {

constexpr Millis DayMs = 86'400'000;
// The length of one day's sitting: cards due before it ends can be answered that day, later ones
// stay queued.
constexpr Millis SessionMs = 2 * 3'600'000;

// Draws the learner's answers, the same ones on every computer for the same seed.
class Answers {
public:
    Answers(const PlanRequest& request, std::uint64_t seed)
        : m_request(request)
        , m_random(seed) {}

    Rating first() {
        const double u = uniform();
        double sum = 0;
        // Walks the running sum of the shares: with 0.2, 0.1 and 0.5, a draw of 0.25 passes 0.2
        // but not 0.3 and gives Hard. Easy takes whatever is left.
        for (int i = 0; i < 3; ++i) {
            sum += m_request.firstRatings[size_t(i)];
            if (u < sum)
                return Rating(i + 1);
        }
        return Rating::Easy;
    }
    Rating later(double recall) {
        if (uniform() >= recall)
            return Rating::Again;
        const auto& shares = m_request.recalledRatings;
        // Scaled by the sum of the shares, so they need not add up to 1.
        const double u = uniform() * (shares[0] + shares[1] + shares[2]);
        return u < shares[0] ? Rating::Hard : u < shares[0] + shares[1] ? Rating::Good : Rating::Easy;
    }

private:
    // The top 53 bits, scaled to 0 up to but not including 1. The standard fixes the output of
    // mt19937_64 but not that of its distributions.
    double uniform() { return double(m_random() >> 11) * 0x1.0p-53; }

    const PlanRequest& m_request;
    std::mt19937_64 m_random;
};

} // namespace

int newWordsPerDay(int newWords, int daysToExam, int lead) {
    if (newWords <= 0)
        return 0;
    const int days = daysToExam - lead;
    // Rounds up so the words fit in: 100 words over 23 days make 5 a day, as 4 would reach only
    // 92. With no days left, all are due at once.
    return days <= 0 ? newWords : (newWords + days - 1) / days;
}

namespace {

// One simulation of the coming days.
PlanForecast simulate(const PlanRequest& request, const Scheduler& scheduler, std::uint64_t seed) {
    Answers answers(request, seed);

    std::vector<Card> cards = request.metWords;
    // The index keeps cards with equal due times apart, and stays valid while cards grows.
    std::set<std::pair<Millis, size_t>> queue; // every card met, by due time
    for (size_t i = 0; i < cards.size(); ++i)
        queue.insert({cards[i].due, i});
    const Millis answerMs = Millis(request.secondsPerAnswer * 1000);
    int remaining = request.newWords;

    PlanForecast forecast;
    for (int d = 0; d < request.days; ++d) {
        PlanDay day;
        const Millis start = request.start + d * DayMs, end = start + SessionMs;
        Millis now = start;
        for (; day.newWords < request.newPerDay && remaining > 0; --remaining, ++day.newWords) {
            cards.push_back(scheduler.next(Card{}, now, answers.first()));
            queue.insert({cards.back().due, cards.size() - 1});
            now += answerMs;
        }
        if (remaining == 0 && forecast.finishDay < 0 && (day.newWords > 0 || request.newWords == 0))
            forecast.finishDay = d;

        // Over the limit, the words best remembered wait for another day.
        std::set<size_t> waiting;
        if (request.reviewLimit > 0) {
            std::vector<std::pair<double, size_t>> due; // recall, card
            // Only cards in review count towards the limit; learning steps are still answered.
            for (auto it = queue.begin(); it != queue.end() && it->first < end; ++it)
                if (cards[it->second].state == State::Review)
                    due.emplace_back(scheduler.retrievability(cards[it->second], start), it->second);
            if (int(due.size()) > request.reviewLimit) {
                std::stable_sort(due.begin(), due.end());
                for (size_t i = size_t(request.reviewLimit); i < due.size(); ++i)
                    waiting.insert(due[i].second);
            }
        }
        // Kept out of the queue until the loop ends; put back at once, a skipped card would come
        // up first again and the loop would not end.
        std::vector<std::pair<Millis, size_t>> skipped;
        while (!queue.empty() && queue.begin()->first < end) {
            const auto [due, index] = *queue.begin();
            queue.erase(queue.begin());
            if (waiting.count(index)) {
                skipped.emplace_back(due, index);
                continue;
            }
            // Waits for a learning step that is due later in the sitting, and never moves back for
            // an overdue card.
            now = std::max(now, due);
            if (now >= end) {
                skipped.emplace_back(due, index);
                break;
            }
            Card& card = cards[index];
            card = scheduler.next(card, now, answers.later(scheduler.retrievability(card, now)));
            queue.insert({card.due, index});
            ++day.reviews;
            now += answerMs;
        }
        queue.insert(skipped.begin(), skipped.end());
        forecast.days.push_back(day);
    }
    return forecast;
}

} // namespace

PlanForecast forecastPlan(const PlanRequest& request) {
    Parameters parameters;
    parameters.w = request.w;
    parameters.requestRetention = request.requestRetention;
    const Scheduler scheduler(parameters);
    const int runs = std::max(1, request.runs);
    PlanForecast forecast = simulate(request, scheduler, request.seed);
    for (int run = 1; run < runs; ++run) {
        const PlanForecast other = simulate(request, scheduler, request.seed + std::uint64_t(run));
        // Only reviews are summed: new words and the finish day do not depend on the draws, so the
        // first run's values hold for all.
        for (size_t d = 0; d < forecast.days.size(); ++d)
            forecast.days[d].reviews += other.days[d].reviews;
    }
    for (PlanDay& day : forecast.days) {
        day.reviews /= runs;
        // Uses the averaged reviews: 5 new words and 55 reviews at 10 seconds make 10 minutes.
        day.minutes = (day.newWords + day.reviews) * request.secondsPerAnswer / 60;
    }
    return forecast;
}

} // namespace kzw::fsrs
