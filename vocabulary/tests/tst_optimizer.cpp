// The optimiser against the reference (fsrs-rs through its pinned Node.js binding) on simulated
// learners whose memory follows known parameters, and its own contract: the items it learns from,
// determinism, bounds, too few answers, cancelling.

#include "vocabulary/schedule/optimizer.h"
#include "vocabulary/tests/referenceoptimizer.h"
#include "vocabulary/tests/simulatedlearner.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <cstring>
#include <random>

using namespace kzw::fsrs;
using kzw::test::fitByReference;
using kzw::test::LearnerSetup;
using kzw::test::ReferenceFit;
using kzw::test::simulateLearner;

// Qt Test stores the values of a data table as metatypes, so both column types are declared here.
// The macro has to stand at global scope, outside the anonymous namespace below.
Q_DECLARE_METATYPE(LearnerSetup)
Q_DECLARE_METATYPE(std::vector<kzw::fsrs::TimedAnswer>)

namespace {

constexpr Millis Day = 86'400'000;

// Starts from the default weights and overwrites just the listed indices, so {{8, 1.6}, {20,
// 0.25}} changes two weights and leaves the rest. An index isn't checked here, so it must lie
// within Weights.
Weights defaultsWith(std::initializer_list<std::pair<int, double>> changes) {
    Weights w = defaultWeights();
    for (const auto& [index, value] : changes)
        w[size_t(index)] = value;
    return w;
}

// The items in the order they were given: the first four fifths to fit on, the last fifth to judge.
struct Split {
    std::vector<TrainingItem> fit, heldOut;
};
// The cut rounds down: 11 items give 8 to fit on and 3 held out. Because trainingItems() returns
// items in the order of their answers, the held-out ones come later in time than those fitted, and
// no shuffling may be added before this call.
Split split(const std::vector<TrainingItem>& items) {
    const size_t cut = items.size() * 4 / 5;
    return {{items.begin(), items.begin() + long(cut)}, {items.begin() + long(cut), items.end()}};
}

// A word book's worth of answers without a memory behind them: ratings drawn at random, intervals
// drawn from a minute to `maxDays`, so the descent is pushed as far as it goes.
std::vector<TimedAnswer> noise(int answers, std::uint64_t seed, double againShare, int maxDays) {
    std::mt19937_64 random(seed);
    // Keeping the top 53 bits and scaling by 2^-53 gives a double from 0 up to but not including
    // 1. With againShare 0 the comparison below is therefore never true, and no answer is rated
    // Again.
    const auto uniform = [&random] { return double(random() >> 11) * 0x1.0p-53; };
    const std::array<int, 12> days = {0, 1, 2, 3, 5, 8, 14, 30, 60, 120, 365, 3650};
    std::vector<TimedAnswer> result;
    std::vector<Millis> last(200, 1735722000000);
    for (int i = 0; i < answers; ++i) {
        const size_t word = size_t(random() % last.size());
        // The extra minute keeps a word's answers strictly increasing even when 0 days are drawn.
        // Longer intervals are cut to maxDays, not drawn again: with 30, five of the twelve
        // entries become 30 days.
        last[word] += 60'000 + std::min(maxDays, days[size_t(random() % days.size())]) * Day;
        // An answer that isn't Again gets 2, 3 or 4 with equal chance, that is Hard, Good or Easy.
        const Rating rating = uniform() < againShare ? Rating::Again : Rating(2 + int(random() % 3));
        result.push_back({std::int64_t(word), last[word], rating});
    }
    return result;
}

// Compares bits, not values within a tolerance: a difference in the last digit counts, and so does
// 0.0 against -0.0.
bool identical(const Weights& a, const Weights& b) {
    return std::memcmp(a.data(), b.data(), sizeof(double) * a.size()) == 0;
}

// Six significant digits are for reading only; two sets that identical() tells apart can still
// print the same text.
QString joined(const Weights& w) {
    QStringList parts;
    for (double v : w)
        parts << QString::number(v, 'g', 6);
    return parts.join(u' ');
}

} // namespace

// Qt Test runs each slot once per row of the table that the slot with the same name plus _data has
// filled. A slot without such a partner runs once.
class TestOptimizer : public QObject {
    Q_OBJECT
private slots:
    void trainingItems_data();
    void trainingItems();
    void matchesTheReferenceOnSimulatedLearners_data();
    void matchesTheReferenceOnSimulatedLearners();
    void theSameAnswersGiveIdenticalParameters();
    void parametersStayWithinTheirBounds_data();
    void parametersStayWithinTheirBounds();
    void tooFewAnswersKeepTheDefaults_data();
    void tooFewAnswersKeepTheDefaults();
    void aCancelledFitKeepsTheDefaults();
};

void TestOptimizer::trainingItems_data() {
    QTest::addColumn<std::vector<TimedAnswer>>("answers");
    QTest::addColumn<QList<QList<int>>>("items"); // each item: rating, days, rating, days, …
    const Millis monday = 1735891200000; // 2025-01-03 08:00 UTC
    QTest::newRow("a first answer alone checks nothing") << std::vector<TimedAnswer>{{1, monday, Rating::Good}}
                                                         << QList<QList<int>>{};
    // The second answer comes a minute after the first, so it adds a step with 0 days but no item
    // of its own. The third, two days on, closes the single item, which carries all three reviews.
    QTest::newRow("same-day answers are steps, not checks")
        << std::vector<TimedAnswer>{{1, monday, Rating::Again}, {1, monday + 60'000, Rating::Good},
                                    {1, monday + 2 * Day, Rating::Good}}
        << QList<QList<int>>{{1, 0, 3, 0, 3, 2}};
    // The start is 08:00, so adding 15 h 59 min gives 23:59 and 16 h 1 min gives 00:01. The two
    // minutes between them count as one day; dividing the elapsed time by 24 hours would give 0.
    QTest::newRow("days between UTC dates: 23:59 to 00:01 is one")
        << std::vector<TimedAnswer>{{1, monday + 15 * 3'600'000 + 59 * 60'000, Rating::Good},
                                    {1, monday + 16 * 3'600'000 + 60'000, Rating::Again}}
        << QList<QList<int>>{{3, 0, 1, 1}};
    // Word 2 is checked on day 3 and word 1 on day 5, so word 2's item comes first although the
    // input is jumbled and word 1 has the lower number.
    QTest::newRow("words apart, items in the order given, whatever the input order")
        << std::vector<TimedAnswer>{{2, monday + 3 * Day, Rating::Hard}, {1, monday, Rating::Good},
                                    {2, monday, Rating::Easy}, {1, monday + 5 * Day, Rating::Good}}
        << QList<QList<int>>{{4, 0, 2, 3}, {3, 0, 3, 5}};
}

void TestOptimizer::trainingItems() {
    QFETCH(std::vector<TimedAnswer>, answers);
    QFETCH(QList<QList<int>>, items);
    // The name is qualified because the test slot trainingItems() would otherwise hide the
    // function under test.
    const std::vector<TrainingItem> actual = kzw::fsrs::trainingItems(answers);
    QCOMPARE(int(actual.size()), int(items.size()));
    for (size_t i = 0; i < actual.size(); ++i) {
        QList<int> flat;
        for (const Review& r : actual[i].reviews)
            flat << r.rating << r.deltaDays;
        QCOMPARE(flat, items[qsizetype(i)]);
    }
}

void TestOptimizer::matchesTheReferenceOnSimulatedLearners_data() {
    QTest::addColumn<LearnerSetup>("learner");
    QTest::newRow("forgets fast") << LearnerSetup{defaultsWith({{0, 0.1}, {1, 0.5}, {2, 1.2}, {3, 4}, {8, 1.4}, {20, 0.3}}),
                                                  20, 6000, 11};
    QTest::newRow("remembers long") << LearnerSetup{defaultsWith({{0, 0.6}, {1, 2.5}, {2, 5}, {3, 15}, {8, 2.2}, {11, 2.2}}),
                                                    20, 6000, 12};
    QTest::newRow("hard words") << LearnerSetup{defaultsWith({{4, 7.5}, {6, 1.4}, {9, 0.3}, {10, 1.0}, {14, 2.2}}), 15,
                                                6000, 13};
    QTest::newRow("a long history") << LearnerSetup{defaultsWith({{0, 0.3}, {2, 3.5}, {8, 1.6}, {10, 1.1}, {16, 2.5}, {20, 0.2}}),
                                                    25, 20000, 14};
}

void TestOptimizer::matchesTheReferenceOnSimulatedLearners() {
    QFETCH(LearnerSetup, learner);
    const std::vector<TimedAnswer> answers = simulateLearner(learner);
    QCOMPARE(int(answers.size()), learner.answers);
    const Split items = split(kzw::fsrs::trainingItems(answers));

    // Both optimisers see only items.fit, so the held-out scores below measure prediction and not
    // how closely the training answers were matched.
    const Fit ours = optimize(items.fit);
    QCOMPARE(ours.outcome, Fit::Outcome::Fitted);
    ReferenceFit reference;
    try {
        reference = fitByReference(items.fit, items.heldOut);
    } catch (const std::exception& error) {
        QFAIL(qPrintable(QStringLiteral("The reference optimiser (npm package @open-spaced-repetition/binding, see "
                                        "data/fsrs-binding.lock) could not be run: %1")
                             .arg(QString::fromLocal8Bit(error.what()))));
    }

    // All three weight sets are scored by the same evaluate() on the same items, so the losses
    // differ only through the weights.
    const Evaluation withOurs = evaluate(ours.w, items.heldOut);
    const Evaluation withReference = evaluate(reference.w, items.heldOut);
    const Evaluation withDefaults = evaluate(defaultWeights(), items.heldOut);
    qInfo("%d items (%d held out); log loss: ours %.5f, reference %.5f, defaults %.5f; RMSE (bins): ours %.4f, "
          "reference %.4f, defaults %.4f",
          int(items.fit.size() + items.heldOut.size()), int(items.heldOut.size()), withOurs.logLoss,
          withReference.logLoss, withDefaults.logLoss, withOurs.rmseBins, withReference.rmseBins,
          withDefaults.rmseBins);
    qInfo("ours:      %s", qPrintable(joined(ours.w)));
    qInfo("reference: %s", qPrintable(joined(reference.w)));

    // Our model is the reference's: with its parameters it predicts what the reference predicts.
    QCOMPARE(int(reference.recall.size()), std::min(100, int(items.heldOut.size())));
    // The reference returns predictions for at most the first 100 held-out items: 60 items give
    // 60, 250 give 100.
    for (size_t i = 0; i < reference.recall.size(); ++i) {
        // Uses the reference's weights, not our fitted ones, so a mismatch points to the memory
        // model and not to a different end of the descent.
        const double ours = predictedRecall(reference.w, items.heldOut[i]);
        QVERIFY2(std::abs(ours - reference.recall[i]) <= 1e-5,
                 qPrintable(QStringLiteral("item %1: %2 against the reference's %3").arg(i).arg(ours).arg(reference.recall[i])));
    }
    // One-sided: our loss may be lower by any amount but at most 2% higher. With a reference loss
    // of 0.34000, up to 0.34680 passes.
    QVERIFY2(withOurs.logLoss <= 1.02 * withReference.logLoss,
             qPrintable(QStringLiteral("ours %1, the reference's %2").arg(withOurs.logLoss).arg(withReference.logLoss)));
    // Beating the defaults, for ours and for the reference, shows that the simulated learner
    // really left something to learn; otherwise the 2% limit could be met without fitting
    // anything.
    QVERIFY(withOurs.logLoss < withDefaults.logLoss);
    QVERIFY(withReference.logLoss < withDefaults.logLoss);
}

void TestOptimizer::theSameAnswersGiveIdenticalParameters() {
    std::vector<TimedAnswer> answers = simulateLearner({defaultsWith({{8, 1.6}, {20, 0.25}}), 20, 5000, 21});
    const Fit first = optimize(kzw::fsrs::trainingItems(answers));
    // The history may hand its answers over in another order.
    std::reverse(answers.begin(), answers.end());
    const Fit second = optimize(kzw::fsrs::trainingItems(answers));
    QCOMPARE(first.outcome, Fit::Outcome::Fitted);
    QVERIFY2(identical(first.w, second.w), qPrintable(joined(first.w) + u'\n' + joined(second.w)));
    // Without this, an optimiser that handed back the defaults both times would pass the
    // comparison above.
    QVERIFY(!identical(first.w, defaultWeights()));
}

void TestOptimizer::parametersStayWithinTheirBounds_data() {
    QTest::addColumn<std::vector<TimedAnswer>>("answers");
    // The ratings carry no pattern, so these rows ask only for finite, bounded and ordered
    // weights, not for good predictions.
    QTest::newRow("random ratings, intervals up to a year") << noise(4000, 31, 0.3, 365);
    QTest::newRow("almost always forgotten") << noise(4000, 32, 0.97, 30);
    QTest::newRow("never forgotten, intervals up to ten years") << noise(4000, 33, 0, 3650);
    QTest::newRow("a learner far from the defaults")
        << simulateLearner({defaultsWith({{0, 0.01}, {3, 90}, {8, 4}, {9, 0.7}, {11, 4}, {20, 0.75}}), 30, 5000, 34});
}

void TestOptimizer::parametersStayWithinTheirBounds() {
    QFETCH(std::vector<TimedAnswer>, answers);
    const Fit fit = optimize(kzw::fsrs::trainingItems(answers));
    QCOMPARE(fit.outcome, Fit::Outcome::Fitted);
    const auto& bounds = weightBounds();
    for (size_t i = 0; i < fit.w.size(); ++i) {
        // Checked before the bounds so that a NaN or infinity is reported by its index.
        QVERIFY2(std::isfinite(fit.w[i]), qPrintable(QString::number(i)));
        QVERIFY2(fit.w[i] >= bounds[i].first && fit.w[i] <= bounds[i].second,
                 qPrintable(QStringLiteral("w[%1] = %2").arg(i).arg(fit.w[i])));
    }
    // The first stabilities grow with the rating.
    QVERIFY(fit.w[0] <= fit.w[1] && fit.w[1] <= fit.w[2] && fit.w[2] <= fit.w[3]);
}

void TestOptimizer::tooFewAnswersKeepTheDefaults_data() {
    QTest::addColumn<int>("items");
    QTest::addColumn<bool>("fitted");
    QTest::newRow("none") << 0 << false;
    QTest::newRow("one fewer than needed") << MinimumTrainingItems - 1 << false;
    QTest::newRow("just enough") << MinimumTrainingItems << true;
}

void TestOptimizer::tooFewAnswersKeepTheDefaults() {
    QFETCH(int, items);
    QFETCH(bool, fitted);
    // Words answered once and again two days later: one item each, every one with the same interval.
    std::vector<TimedAnswer> answers;
    // Each word's first answer makes no item and its second makes one, so the number of words
    // equals the number of items. Every fourth word, starting with 0, is forgotten: 8 items hold 2
    // Again and 6 Good.
    for (int i = 0; i < items; ++i) {
        answers.push_back({i, 1735722000000 + i * 1000, Rating::Good});
        answers.push_back({i, 1735722000000 + 2 * Day + i * 1000, i % 4 ? Rating::Good : Rating::Again});
    }
    const Fit fit = optimize(kzw::fsrs::trainingItems(answers));
    // The item count is reported even when there were too few to fit.
    QCOMPARE(fit.items, items);
    QCOMPARE(fit.outcome, fitted ? Fit::Outcome::Fitted : Fit::Outcome::TooFewAnswers);
    QCOMPARE(identical(fit.w, defaultWeights()), !fitted);
}

void TestOptimizer::aCancelledFitKeepsTheDefaults() {
    const std::vector<TrainingItem> items = kzw::fsrs::trainingItems(simulateLearner({defaultWeights(), 20, 3000, 41}));
    int calls = 0, total = 0;
    // Returning false stops the fit. The callback agrees at 1 and 2 and refuses at 3, so exactly
    // three calls also show that progress counts up from 1 in single steps and that nothing is
    // reported after the refusal.
    const Fit fit = optimize(items, {}, [&](int done, int all) {
        ++calls;
        total = all;
        return done < 3;
    });
    QCOMPARE(fit.outcome, Fit::Outcome::Cancelled);
    QCOMPARE(calls, 3);
    // The refusal came before the last step, so the fit was really cut short, and the weights
    // reached so far must be dropped for the defaults.
    QVERIFY(total > 3);
    QVERIFY(identical(fit.w, defaultWeights()));
}

QTEST_GUILESS_MAIN(TestOptimizer)
#include "tst_optimizer.moc"
