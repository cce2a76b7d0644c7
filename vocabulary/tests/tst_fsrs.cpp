// The scheduler against the reference implementation: the pinned npm package, fetched and checked
// like the vocabulary data, run by Node over seeded random review histories.

#include "vocabulary/schedule/fsrs.h"
#include "vocabulary/tests/npmreference.h"

#include <QDir>
#include <QProcess>
#include <QTest>

#include <cmath>

using namespace kzw::fsrs;
using kzw::test::referencePackage;
using kzw::test::runReference;

namespace {

// Passed to the reference script and also used below to check that its output reaches the last
// history, so the two cannot drift apart.
constexpr int Histories = 1200;
// Fixed, so that a failure comes back with the same histories on the next run.
constexpr int Seed = 20261213;

// One answer of one history, with the card the reference holds after it. Both numbers count from
// 0, and answer 0 marks the start of a new history.
struct Step {
    int history = 0;
    int answer = 0;
    Millis now = 0;
    Rating rating = Rating::Again;
    Card expected;
};

// Has the reference script print one line for each answer and parses the lines in the order they
// were printed. Throws when the package cannot be had, Node fails or a line has another shape.
std::vector<Step> referenceSteps() {
    const QString output = runReference(QStringLiteral("node"),
                                        {QStringLiteral(KZW_SOURCE_DIR "/vocabulary/tests/fsrs_reference.cjs"),
                                         referencePackage(QStringLiteral("ts-fsrs.lock")), QString::number(Histories),
                                         QString::number(Seed)});
    std::vector<Step> steps;
    for (const QString& line : output.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList f = line.split(u' ');
        // The exact count catches a change in the script's output before fields are read from the
        // wrong places. Field 4 is required but not read.
        if (f.size() != 15)
            throw std::runtime_error(qPrintable(QStringLiteral("unexpected reference line: %1").arg(line)));
        Step step;
        step.history = f[0].toInt();
        step.answer = f[1].toInt();
        step.now = f[2].toLongLong();
        step.rating = Rating(f[3].toInt());
        Card& c = step.expected;
        c.due = f[5].toLongLong();
        c.stability = f[6].toDouble();
        c.difficulty = f[7].toDouble();
        c.state = State(f[8].toInt());
        c.reps = f[9].toInt();
        c.lapses = f[10].toInt();
        c.learningStep = f[11].toInt();
        c.scheduledDays = f[12].toInt();
        c.elapsedDays = f[13].toInt();
        c.lastReview = f[14].toLongLong();
        steps.push_back(step);
    }
    return steps;
}

// The tolerance is relative: for an expected 2.5 the values may differ by 2.5e-6. The floor of
// 1e-12 keeps it above zero when the expected value is 0.
bool close(double actual, double expected) {
    return std::abs(actual - expected) <= 1e-6 * std::max(std::abs(expected), 1e-12);
}

} // namespace

class TestFsrs : public QObject {
    Q_OBJECT
private slots:
    void matchesTheReferenceOnSeededHistories();
    void daysAreCountedBetweenUtcDates_data();
    void daysAreCountedBetweenUtcDates();
    void anAnswerBeforeTheLastIsRefused();
    void retrievabilityFallsWithTime();
};

void TestFsrs::matchesTheReferenceOnSeededHistories() {
    std::vector<Step> steps;
    try {
        // The exception is turned into a test failure here, and QFAIL leaves the function, so the
        // checks below run only on parsed output.
        steps = referenceSteps();
    } catch (const std::exception& error) {
        QFAIL(qPrintable(QStringLiteral("The reference scheduler (npm package ts-fsrs, see data/ts-fsrs.lock) "
                                        "could not be had: %1")
                             .arg(QString::fromLocal8Bit(error.what()))));
    }
    // Histories count from 0, so the last line must belong to history 1199; output that stops in
    // an earlier history fails here.
    QCOMPARE(steps.back().history, Histories - 1);
    QVERIFY2(steps.size() > size_t(Histories) * 10, "the histories are too short to cover the model");

    const Scheduler scheduler;
    Card card;
    int reviewStates = 0;
    for (const Step& step : steps) {
        // The card is carried from answer to answer within a history, which relies on the steps
        // staying in printed order.
        if (step.answer == 0)
            card = Card{};
        card = scheduler.next(card, step.now, step.rating);
        const Card& e = step.expected;
        const QString where = QStringLiteral("history %1, answer %2 (rating %3)")
                                  .arg(step.history).arg(step.answer).arg(int(step.rating));
        // Times, states and counters are whole numbers and must match exactly; only stability and
        // difficulty get a tolerance. The first mismatch ends the test, with its history and
        // answer in the message.
        QVERIFY2(card.due == e.due, qPrintable(where + QStringLiteral(": due %1, expected %2").arg(card.due).arg(e.due)));
        QVERIFY2(close(card.stability, e.stability),
                 qPrintable(where + QStringLiteral(": stability %1, expected %2").arg(card.stability, 0, 'g', 17).arg(e.stability, 0, 'g', 17)));
        QVERIFY2(close(card.difficulty, e.difficulty),
                 qPrintable(where + QStringLiteral(": difficulty %1, expected %2").arg(card.difficulty, 0, 'g', 17).arg(e.difficulty, 0, 'g', 17)));
        QVERIFY2(card.state == e.state, qPrintable(where + QStringLiteral(": state %1, expected %2").arg(int(card.state)).arg(int(e.state))));
        QVERIFY2(card.reps == e.reps && card.lapses == e.lapses && card.learningStep == e.learningStep &&
                     card.scheduledDays == e.scheduledDays && card.elapsedDays == e.elapsedDays &&
                     card.lastReview == e.lastReview,
                 qPrintable(where + QStringLiteral(": counters differ")));
        // Carry the reference's numbers on, so one rounding difference cannot grow along a history.
        card.stability = e.stability;
        // Only these two need carrying over, as the other fields have just been found equal.
        card.difficulty = e.difficulty;
        reviewStates += e.state == State::Review ? 1 : 0;
    }
    // The histories reach every state, so every branch of the model was compared.
    QVERIFY(reviewStates > 1000);
}

// What counts is how many UTC midnights lie between the two times, not how many spans of 24 hours:
// 86,399 seconds within one date give 0, a single second across midnight gives 1.
void TestFsrs::daysAreCountedBetweenUtcDates_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("days");
    QTest::newRow("same day") << "2025-03-01T00:00:00Z" << "2025-03-01T23:59:59Z" << 0;
    QTest::newRow("one second over midnight") << "2025-03-01T23:59:59Z" << "2025-03-02T00:00:00Z" << 1;
    QTest::newRow("almost two days, one date apart") << "2025-03-01T00:00:01Z" << "2025-03-02T23:59:59Z" << 1;
    QTest::newRow("leap day") << "2024-02-28T12:00:00Z" << "2024-03-01T12:00:00Z" << 2;
    // The first time is negative in milliseconds since the epoch. Division that rounds toward zero
    // would put both times in day 0 and give 0 instead of 1.
    QTest::newRow("before 1970") << "1969-12-31T23:00:00Z" << "1970-01-01T01:00:00Z" << 1;
    QTest::newRow("backwards") << "2025-03-02T00:00:00Z" << "2025-03-01T00:00:00Z" << -1;
}

void TestFsrs::daysAreCountedBetweenUtcDates() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, days);
    // The trailing Z makes both times UTC, so the result does not depend on the time zone of the
    // computer running the test.
    QCOMPARE(utcDaysBetween(QDateTime::fromString(from, Qt::ISODate).toMSecsSinceEpoch(),
                            QDateTime::fromString(to, Qt::ISODate).toMSecsSinceEpoch()),
             days);
}

void TestFsrs::anAnswerBeforeTheLastIsRefused() {
    const Scheduler scheduler;
    const Millis day = 86'400'000;
    // Two good answers ten minutes apart take a new card out of its learning steps; the check
    // below makes sure of that before the refusal is tried.
    const Card learnt = scheduler.next(scheduler.next(Card{}, 10 * day, Rating::Good), 10 * day + 600'000, Rating::Good);
    QCOMPARE(learnt.state, State::Review);
    // Day 9 lies before the card's last answer on day 10.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, scheduler.next(learnt, 9 * day, Rating::Good));
}

void TestFsrs::retrievabilityFallsWithTime() {
    const Scheduler scheduler;
    const Millis day = 86'400'000;
    // A single easy answer at time 0 gives the card a stability to measure against. The 90 % check
    // below cuts that stability to whole days, which its tolerance of 0.01 allows for.
    const Card learnt = scheduler.next(Card{}, 0, Rating::Easy);
    // A card never answered has nothing to forget yet and gives 1 however much time has passed.
    QCOMPARE(scheduler.retrievability(Card{}, 5 * day), 1.0);
    QCOMPARE(scheduler.retrievability(learnt, 0), 1.0);
    // By definition of stability: 90 % after `stability` days.
    QVERIFY(std::abs(scheduler.retrievability(learnt, Millis(learnt.stability) * day) - 0.9) < 0.01);
    QVERIFY(scheduler.retrievability(learnt, 60 * day) < scheduler.retrievability(learnt, 20 * day));
}

QTEST_GUILESS_MAIN(TestFsrs)
#include "tst_fsrs.moc"
