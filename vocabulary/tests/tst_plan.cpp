// The study plan: the pace that meets a book in time, and its forecast of the coming days against
// a learner simulated apart from it, whose memory follows known parameters.

#include "vocabulary/schedule/plan.h"
#include "vocabulary/tests/simulatedlearner.h"

#include <QTest>

#include <map>

using namespace kzw::fsrs;

namespace {

// Checks the study plan with fixed numbers and against simulated answers. The pace from
// newWordsPerDay goes into both forecastPlan and simulateLearner; the answers are sorted into days
// and compared with the forecast week by week. Forecast and learner share weights, start and pace
// but have different seeds, so they can agree only within a tolerance. The review limit is tested
// without the simulator, on cards built by Scheduler.
constexpr Millis Day = 86'400'000;

// Five weights depart from the defaults, so a forecast that fell back on defaultWeights() would be
// working from a different memory than the learner's.
Weights learnerMemory() {
    Weights w = defaultWeights();
    w[0] = 0.3;
    w[2] = 3.5;
    w[8] = 1.6;
    w[10] = 1.1;
    w[20] = 0.2;
    return w;
}

} // namespace

class TestPlan : public QObject {
    Q_OBJECT
private slots:
    void newWordsPerDay_data();
    void newWordsPerDay();
    void theForecastMatchesTheLearnerWeekByWeek();
    void aReviewLimitLeavesTheRestForLater();
};

void TestPlan::newWordsPerDay_data() {
    QTest::addColumn<int>("words");
    QTest::addColumn<int>("daysToExam");
    QTest::addColumn<int>("perDay");
    // The last 14 days bring no new words: 100 - 14 = 86 days, and 7504 / 86 = 87.3, rounded up to
    // 88. At 87 a day 22 words would be left over.
    QTest::newRow("GRE in 100 days: 86 days to meet them") << 7504 << 100 << 88;
    QTest::newRow("an even split") << 860 << 100 << 10;
    QTest::newRow("one word over rounds up") << 861 << 100 << 11;
    // Here 14 - 14 leaves no day to divide by, so the whole book falls on one day; a past exam
    // gives the same answer.
    QTest::newRow("the exam within the last two weeks: all at once") << 500 << 14 << 500;
    QTest::newRow("the exam is past") << 500 << -3 << 500;
    QTest::newRow("nothing left to meet") << 0 << 100 << 0;
}

void TestPlan::newWordsPerDay() {
    QFETCH(int, words);
    QFETCH(int, daysToExam);
    QFETCH(int, perDay);
    // The qualified name is needed: inside the class the slot of the same name hides the free
    // function.
    QCOMPARE(kzw::fsrs::newWordsPerDay(words, daysToExam), perDay);
}

void TestPlan::theForecastMatchesTheLearnerWeekByWeek() {
    constexpr int BookWords = 4801, DaysToExam = 150; // 考研
    // 150 - 14 = 136 days, and 4801 / 136 = 35.3, so the pace is 36 a day.
    const int perDay = kzw::fsrs::newWordsPerDay(BookWords, DaysToExam);

    PlanRequest request;
    request.w = learnerMemory();
    request.start = kzw::test::LearnerStart;
    request.newWords = BookWords;
    request.newPerDay = perDay;
    request.days = DaysToExam;
    request.seed = 7;
    const PlanForecast forecast = forecastPlan(request);
    QCOMPARE(int(forecast.days.size()), DaysToExam);
    QVERIFY2(forecast.finishDay >= 0 && forecast.finishDay <= DaysToExam - 14, qPrintable(QString::number(forecast.finishDay)));

    // The learner follows the plan, scheduled with their own parameters.
    kzw::test::LearnerSetup learner;
    learner.truth = learner.scheduled = learnerMemory();
    learner.newWordsPerDay = perDay;
    learner.words = BookWords;
    learner.days = DaysToExam;
    learner.seed = 99;
    const std::vector<TimedAnswer> answers = kzw::test::simulateLearner(learner);
    // Counts the answers per word. The post-increment yields 0 on a word's first answer, which
    // goes to met; later answers, even on the same day, go to reviews.
    std::map<std::int64_t, int> seen;
    std::vector<int> reviews(DaysToExam), met(DaysToExam);
    for (const TimedAnswer& a : answers) {
        // Whole days since the start, used directly as an index, so the answers must lie within
        // the 150 simulated days.
        const int day = int((a.at - kzw::test::LearnerStart) / Day);
        (seen[a.word]++ ? reviews : met)[size_t(day)]++;
    }
    int lastMet = 0;
    for (int d = 0; d < DaysToExam; ++d)
        if (met[size_t(d)] > 0)
            lastMet = d;
    // One map entry per word: the learner has met the whole book.
    QCOMPARE(int(seen.size()), BookWords);
    QVERIFY2(lastMet <= forecast.finishDay, qPrintable(QStringLiteral("met the last on day %1").arg(lastMet)));

    // Whole weeks only: 21 weeks cover days 0 to 146, and the last three days are not compared.
    for (int week = 0; week + 7 <= DaysToExam; week += 7) {
        int actual = 0;
        double expected = 0;
        for (int d = week; d < week + 7; ++d) {
            actual += reviews[size_t(d)];
            expected += forecast.days[size_t(d)].reviews;
        }
        // The tolerance is relative to the learner's count: 1000 actual reviews allow a forecast
        // from 850 to 1150.
        QVERIFY2(std::abs(expected - actual) <= 0.15 * actual,
                 qPrintable(QStringLiteral("week from day %1: forecast %2 reviews, the learner gave %3")
                                .arg(week)
                                .arg(expected)
                                .arg(actual)));
    }
    // Minutes follow the answers at the learner's pace.
    QCOMPARE(forecast.days[0].minutes, (forecast.days[0].newWords + forecast.days[0].reviews) * 8 / 60);
}

void TestPlan::aReviewLimitLeavesTheRestForLater() {
    // 500 words learnt a while ago, all due this morning.
    const Scheduler scheduler;
    const Millis start = kzw::test::LearnerStart;
    std::vector<Card> met;
    for (int i = 0; i < 500; ++i) {
        Card card = scheduler.next(Card{}, start - 40 * Day + i * 1000, Rating::Easy);
        card = scheduler.next(card, start - 30 * Day + i * 1000, Rating::Good);
        // Replaces the due time the scheduler chose, so that the words are due at the start
        // whatever interval they earned, spread over the 499 seconds before it.
        card.due = start - i * 1000;
        met.push_back(card);
    }
    PlanRequest request;
    request.start = start;
    request.metWords = met;
    request.newPerDay = 0;
    request.days = 30;
    const PlanForecast unlimited = forecastPlan(request);
    // Nothing else in the request changes, so the difference between the two forecasts comes from
    // the limit.
    request.reviewLimit = 40;
    const PlanForecast limited = forecastPlan(request);
    QVERIFY(unlimited.days[0].reviews >= 500);
    // Forty reviews and, for those forgotten, their relearning step.
    QVERIFY2(limited.days[0].reviews >= 40 && limited.days[0].reviews <= 80, qPrintable(QString::number(limited.days[0].reviews)));
    double total = 0;
    for (const PlanDay& day : limited.days) {
        QVERIFY(day.reviews <= 80);
        total += day.reviews;
    }
    // At 40 a day, 500 words need 13 days, well within the 30 forecast.
    QVERIFY2(total >= 500, "every word waiting is reviewed on a later day");
    QCOMPARE(limited.finishDay, 0);
}

QTEST_GUILESS_MAIN(TestPlan)
#include "tst_plan.moc"
