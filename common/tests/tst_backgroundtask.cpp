// The one way work runs off the GUI thread: results come back where they are wanted, failures are
// not lost, and a task never outlives its owner.
#include "common/backgroundtask.h"

#include <QThread>
#include <QtTest>

#include <memory>
#include <stdexcept>

using namespace kzw;

namespace {

// Spins until told to stop, then says it saw the flag.
int untilStopped(const std::atomic<bool>& stop, std::atomic<bool>& sawStop) {
    while (!stop)
        QThread::msleep(1);
    sawStop = true;
    return -1;
}

} // namespace

class TestBackgroundTask : public QObject {
    Q_OBJECT
private slots:
    void takeWaitsForTheResultOfAnotherThread() {
        BackgroundTask<Qt::HANDLE> task;
        QVERIFY(task.start([](const std::atomic<bool>&) {
            QThread::msleep(20);
            return QThread::currentThreadId();
        }));
        QVERIFY(task.hasPending());
        const Qt::HANDLE worker = task.take();
        QVERIFY(worker != QThread::currentThreadId());
        QVERIFY(!task.hasPending());
        QVERIFY(!task.isRunning());
    }

    void takeRethrowsWhatTheJobThrew() {
        BackgroundTask<int> task;
        task.start([](const std::atomic<bool>&) -> int { throw std::runtime_error("no key"); });
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, task.take());
        // The task is usable again.
        task.start([](const std::atomic<bool>&) { return 7; });
        QCOMPARE(task.take(), 7);
    }

    // The result arrives on the receiver's thread, with the task already free for the next job.
    void deliveredOnTheReceiversThread() {
        BackgroundTask<int> task;
        QObject receiver;
        QList<int> results;
        Qt::HANDLE deliveredOn = nullptr;
        bool nextStarted = false;
        QStringList failures;
        const auto failed = [&](const QString& reason) { failures << reason; };
        task.start([](const std::atomic<bool>&) { return 1; }, &receiver,
                   [&](const int& value) {
                       results << value;
                       deliveredOn = QThread::currentThreadId();
                       nextStarted = task.start([](const std::atomic<bool>&) { return 2; }, &receiver,
                                                [&](const int& next) { results << next; }, failed);
                   },
                   failed);
        QTRY_COMPARE(results, (QList<int>{1, 2}));
        QCOMPARE(failures, QStringList());
        QCOMPARE(deliveredOn, QThread::currentThreadId());
        QVERIFY(nextStarted);
    }

    // A job that throws tells the receiver why, on the receiver's thread, and leaves the task free.
    void aFailingJobTellsTheReceiverWhy_data() {
        QTest::addColumn<bool>("standard");
        QTest::newRow("a standard exception") << true;
        QTest::newRow("anything else thrown") << false;
    }
    void aFailingJobTellsTheReceiverWhy() {
        QFETCH(bool, standard);
        BackgroundTask<int> task;
        QObject receiver;
        QStringList reasons;
        Qt::HANDLE failedOn = nullptr;
        bool delivered = false;
        task.start(
            [standard](const std::atomic<bool>&) -> int {
                if (standard)
                    throw std::runtime_error("磁盘已满");
                throw 42;
            },
            &receiver, [&](const int&) { delivered = true; },
            [&](const QString& reason) {
                reasons << reason;
                failedOn = QThread::currentThreadId();
            });
        QTRY_COMPARE(reasons.size(), 1);
        QCOMPARE(reasons.first(), standard ? QStringLiteral("磁盘已满") : QStringLiteral("unknown failure"));
        QCOMPARE(failedOn, QThread::currentThreadId());
        QVERIFY(!delivered);
        QVERIFY(!task.isRunning());
    }

    void oneJobAtATime() {
        BackgroundTask<int> task;
        std::atomic<bool> sawStop{false};
        QVERIFY(task.start([&](const std::atomic<bool>& stop) { return untilStopped(stop, sawStop); }));
        QVERIFY(task.isRunning());
        QVERIFY(!task.start([](const std::atomic<bool>&) { return 1; }));
        task.stopAndWait();
        QVERIFY(sawStop);
        QVERIFY(!task.isRunning());
    }

    // Going away stops the job and waits for it; what it would have delivered is dropped.
    void destructionStopsAndWaits() {
        std::atomic<bool> sawStop{false};
        bool delivered = false;
        {
            QObject receiver;
            BackgroundTask<int> task;
            task.start([&](const std::atomic<bool>& stop) { return untilStopped(stop, sawStop); }, &receiver,
                       [&](const int&) { delivered = true; }, [&](const QString&) { delivered = true; });
            QTest::qWait(10);
        }
        QVERIFY(sawStop);
        QTest::qWait(20);
        QVERIFY(!delivered);
    }

    void aReceiverGoneReceivesNothing() {
        BackgroundTask<int> task;
        auto receiver = std::make_unique<QObject>();
        bool delivered = false;
        task.start([](const std::atomic<bool>&) { return 1; }, receiver.get(),
                   [&](const int&) { delivered = true; }, [&](const QString&) { delivered = true; });
        task.stopAndWait(); // the result is queued for the receiver...
        receiver.reset();   // ...which goes before the event loop runs
        QTest::qWait(20);
        QVERIFY(!delivered);
    }
};

QTEST_GUILESS_MAIN(TestBackgroundTask)
#include "tst_backgroundtask.moc"
