// Fitting the memory model to a learner's 20,000 answers: our optimiser against the reference
// (fsrs-rs through its pinned Node.js binding) on the same items, in turns. The reference's time is
// what it reports for its own fit, without starting Node.
#include "vocabulary/schedule/optimizer.h"
#include "vocabulary/tests/referenceoptimizer.h"
#include "vocabulary/tests/simulatedlearner.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const int answers = argc > 1 ? std::atoi(argv[1]) : 20000;
    // KZW_BENCH_RUNS sets the number of rounds within 1 to 5: 3 gives 3 and 9 gives 5, while
    // unset, zero, negative or non-numeric values fall back to 5. At least one round is needed for
    // the medians below.
    const int runs = std::max(1, std::min(5, qEnvironmentVariableIntValue("KZW_BENCH_RUNS") > 0
                                                 ? qEnvironmentVariableIntValue("KZW_BENCH_RUNS")
                                                 : 5));
    kzw::test::LearnerSetup learner;
    learner.truth[8] = 1.6;
    learner.truth[20] = 0.25;
    learner.newWordsPerDay = 25;
    learner.answers = answers;
    // Built once, outside the timed part, so every round fits the same items.
    const std::vector<kzw::fsrs::TrainingItem> items = kzw::fsrs::trainingItems(kzw::test::simulateLearner(learner));

    std::vector<double> ours, reference;
    try {
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer timer;
            timer.start();
            const kzw::fsrs::Fit fit = kzw::fsrs::optimize(items);
            // The clock is read before the outcome is checked, so the figure covers the fit alone.
            ours.push_back(double(timer.nsecsElapsed()) / 1e6);
            // A fit that ended any other way has no comparable time, so the whole run stops with
            // exit code 1.
            if (fit.outcome != kzw::fsrs::Fit::Outcome::Fitted)
                throw std::runtime_error("our optimiser did not fit");
            reference.push_back(kzw::test::fitByReference(items, {}).millis);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_optimizer: %s\n", error.what());
        return 1;
    }
    std::sort(ours.begin(), ours.end());
    std::sort(reference.begin(), reference.end());
    // With an even number of rounds this takes the upper middle value: of 4 sorted times, index 2,
    // the third smallest.
    const double a = ours[ours.size() / 2], b = reference[reference.size() / 2];
    std::printf("fitting the memory model to %d answers (%zu items; median of %d; goal: at most 2x)\n", answers,
                items.size(), runs);
    // A ratio above 1 means ours is slower: 300 ms against 200 ms prints 1.50x.
    std::printf("  %-38s %8.1f ms  %8.1f ms  %5.2fx\n", "ours / the reference", a, b, a / b);
    return 0;
}
