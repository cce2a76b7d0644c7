// The study plan's forecast of a year for the largest book (GRE, 7,504 words), to be met 14 days
// before an exam a year away: its time against the goal of under a second.
#include "vocabulary/schedule/plan.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main() {
    const int wanted = std::getenv("KZW_BENCH_RUNS") ? std::max(1, std::atoi(std::getenv("KZW_BENCH_RUNS"))) : 7;
    kzw::fsrs::PlanRequest request;
    request.start = 1735722000000; // 2025-01-01 09:00 UTC
    request.newWords = 7504;
    request.newPerDay = kzw::fsrs::newWordsPerDay(request.newWords, 365);
    request.days = 365;
    std::vector<double> times;
    double reviews = 0;
    for (int i = 0; i < std::min(wanted, 7); ++i) {
        const auto start = std::chrono::steady_clock::now();
        const kzw::fsrs::PlanForecast forecast = kzw::fsrs::forecastPlan(request);
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        reviews = 0;
        for (const kzw::fsrs::PlanDay& day : forecast.days)
            reviews += day.reviews;
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    std::printf("forecast of 365 days for 7504 words, %d new a day, the mean of %d simulations (median; goal: under "
                "1 s)\n",
                request.newPerDay, request.runs);
    std::printf("  %-38s %8.1f ms  %8.1f ms  %5.2fx   (%.0f reviews forecast)\n", "forecast / the goal", median, 1000.0,
                median / 1000, reviews);
    return 0;
}
