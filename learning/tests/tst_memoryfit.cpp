// Fitting the memory model to a learner's history: what the fit reads, what it comes to and says,
// and the worker that runs it.

#include "learning/memoryfit.h"
#include "learning/memoryfitrunner.h"
#include "vocabulary/progresslog.h"
#include "vocabulary/tests/simulatedlearner.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace kzw;

// Lets value<MemoryFit>() take the result out of the QVariant in which a signal spy keeps it. It
// stands outside the namespaces because the macro specialises a template of the global one.
Q_DECLARE_METATYPE(kzw::MemoryFit)

namespace {

// A learner's review answers as their history holds them, with a menu command now and then.
std::vector<LevelChange> historyOf(int answers, std::uint64_t seed) {
    test::LearnerSetup learner;
    learner.truth[0] = 0.1;
    learner.truth[2] = 1.2;
    learner.truth[8] = 1.3;
    learner.truth[20] = 0.35;
    learner.answers = answers;
    learner.seed = seed;
    std::vector<LevelChange> history;
    for (const fsrs::TimedAnswer& a : test::simulateLearner(learner)) {
        history.push_back({QDateTime::fromMSecsSinceEpoch(a.at, Qt::UTC), QStringLiteral("w%1").arg(a.word),
                           QVariant(), QVariant(), Answer(int(a.rating))});
        // The size counts the menu entries too, so they become entries 51, 101, 151 and so on.
        // Each is placed 1 ms after the answer before it, which keeps it next to that answer in
        // time.
        if (history.size() % 50 == 0)
            history.push_back({QDateTime::fromMSecsSinceEpoch(a.at + 1, Qt::UTC), QStringLiteral("menu"), QVariant(),
                               QVariant(255), Answer::Known, LevelSource::Menu});
    }
    return history;
}

} // namespace

// Checks the fit on simulated histories, from choosing the answers to the text shown, and then the
// runner that does the same work in the background. The direct tests call fitMemory and compare
// its outcome and weights; the runner's tests write a history file and wait for its signals. Each
// simulated history has its own seed.
class TestMemoryFit : public QObject {
    Q_OBJECT
private slots:
    void menuCommandsAreNoAnswers() {
        const std::vector<LevelChange> history = historyOf(500, 1);
        // Counted from the history itself, so the test does not depend on how many answers the
        // simulation returns.
        const auto reviews = std::count_if(history.begin(), history.end(),
                                           [](const LevelChange& c) { return c.source == LevelSource::Review; });
        QCOMPARE(qsizetype(reviewAnswers(history).size()), qsizetype(reviews));
        // Makes sure the history did hold menu entries; without them the comparison above would
        // prove nothing.
        QVERIFY(qsizetype(history.size()) > qsizetype(reviews));
    }

    void aFitThatPredictsBetterIsTaken() {
        const MemoryFit fit = fitMemory(historyOf(5000, 2), fsrs::defaultWeights());
        QCOMPARE(fit.outcome, MemoryFit::Outcome::Fitted);
        QVERIFY2(fit.rmseAfter < fit.rmseBefore, qPrintable(QStringLiteral("%1 → %2").arg(fit.rmseBefore).arg(fit.rmseAfter)));
        QVERIFY(fit.w != fsrs::defaultWeights());
        const QString text = memoryFitText(fit);
        // The errors are fractions and the text shows percentages with one decimal, so 0.0523 has
        // to appear as 5.2%.
        QVERIFY2(text.contains(QStringLiteral("预测误差 RMSE %1% → %2%")
                                   .arg(fit.rmseBefore * 100, 0, 'f', 1)
                                   .arg(fit.rmseAfter * 100, 0, 'f', 1)),
                 qPrintable(text));
    }

    // Parameters the answers fitted already are kept: a new fit on less of them predicts no better.
    void parametersAlreadyFittedAreKept() {
        const std::vector<LevelChange> history = historyOf(5000, 3);
        const MemoryFit first = fitMemory(history, fsrs::defaultWeights());
        // QCOMPARE leaves the test on a mismatch, so the second fit starts only from weights that
        // a first fit really produced.
        QCOMPARE(first.outcome, MemoryFit::Outcome::Fitted);
        const MemoryFit again = fitMemory(history, first.w);
        QCOMPARE(again.outcome, MemoryFit::Outcome::Kept);
        QCOMPARE(again.w, first.w);
        QVERIFY(memoryFitText(again).contains(QStringLiteral("没有更改")));
    }

    void tooFewAnswersKeepWhatIsUsed() {
        fsrs::Weights current = fsrs::defaultWeights();
        // One weight is moved off its default so that the check below can tell keeping the current
        // weights from falling back to the defaults.
        current[8] = 1.7;
        const MemoryFit fit = fitMemory(historyOf(60, 4), current);
        QCOMPARE(fit.outcome, MemoryFit::Outcome::TooFewAnswers);
        QCOMPARE(fit.w, current);
        const QString text = memoryFitText(fit);
        QVERIFY2(text.contains(QStringLiteral("至少需要 80 次")) && text.contains(QStringLiteral("现有 %1 次").arg(fit.items)),
                 qPrintable(text));
    }

    // The worker reads the history over a connection of its own, tells its progress, and a cancel
    // ends it without new parameters.
    void theWorkerRunsAndCancels() {
        QTemporaryDir folder;
        const QString path = folder.filePath("progress.db");
        ProgressLog(path).append(historyOf(20000, 5));
        MemoryFitRunner runner;
        // The spies are connected before start(), so no signal of the run can be missed.
        QSignalSpy finished(&runner, &MemoryFitRunner::finished);
        QSignalSpy progressed(&runner, &MemoryFitRunner::progressed);
        QVERIFY(runner.start(path, fsrs::defaultWeights()));
        // Asked before the event loop runs again, while the first run has not yet been reported as
        // finished.
        QVERIFY(!runner.start(path, fsrs::defaultWeights())); // one at a time
        QVERIFY(finished.wait(20000));
        QCOMPARE(finished.first().first().value<MemoryFit>().outcome, MemoryFit::Outcome::Fitted);

        // Empties the spy so that first() below is the second run's result. Starting again also
        // shows that a finished runner can be reused.
        finished.clear();
        QVERIFY(runner.start(path, fsrs::defaultWeights()));
        runner.cancel();
        QVERIFY(finished.wait(20000));
        const MemoryFit cancelled = finished.first().first().value<MemoryFit>();
        QCOMPARE(cancelled.outcome, MemoryFit::Outcome::Cancelled);
        // A cancelled run hands back the weights it was started with, not a half-finished fit.
        QCOMPARE(cancelled.w, fsrs::defaultWeights());
    }

    void anUnreadableHistoryFails() {
        QTemporaryDir folder;
        const QString path = folder.filePath("progress.db");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a history at all, but more than a header's worth of bytes of something else entirely");
        // Closing flushes the bytes to disk before the runner opens the same path.
        file.close();
        MemoryFitRunner runner;
        QSignalSpy failed(&runner, &MemoryFitRunner::failed);
        // start() still returns true here: the unreadable file is reported later, through failed,
        // and with a text to show.
        QVERIFY(runner.start(path, fsrs::defaultWeights()));
        QVERIFY(failed.wait(10000));
        QVERIFY(!failed.first().first().toString().isEmpty());
    }
};

// No widgets are needed, but the spies' wait() needs an event loop, which the core application
// made by this macro provides.
QTEST_GUILESS_MAIN(TestMemoryFit)
#include "tst_memoryfit.moc"
