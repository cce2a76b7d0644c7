// The download gauge's rules.
#include "web/gauge.h"

#include <QtTest>

using namespace kzw::web;

// Test columns and QFETCH carry their values through Qt's meta-type system, which has to know this
// type.
Q_DECLARE_METATYPE(GaugeState)

class TestGauge : public QObject {
    Q_OBJECT
private slots:
    // The values in braces are maximum, value and shown, in that order.
    void progress_data() {
        QTest::addColumn<GaugeState>("before");
        QTest::addColumn<int>("progress");
        QTest::addColumn<int>("progressMax");
        QTest::addColumn<GaugeState>("after");
        const GaugeState start; // 50 of 100, shown
        QTest::newRow("half") << start << 5000 << 10000 << GaugeState{10000, 5000, true};
        // A progress of -1 empties and hides the gauge but still takes the new maximum; the row
        // with -7 shows the same for other negative values.
        QTest::newRow("finished download (-1)") << start << -1 << 10000 << GaugeState{10000, 0, false};
        QTest::newRow("maximum 0") << start << 50 << 0 << GaugeState{0, 0, false};
        QTest::newRow("above the maximum") << start << 200 << 100 << GaugeState{100, 100, true};
        QTest::newRow("below zero") << GaugeState{100, 30, true} << -7 << 100 << GaugeState{100, 0, false};
        // The old value 80 would not fit a maximum of 20; the result is the new progress, 10.
        QTest::newRow("a smaller maximum lowers the value")
            << GaugeState{100, 80, true} << 10 << 20 << GaugeState{20, 10, true};
        QTest::newRow("Qt's progress in percent") << start << 37 << 100 << GaugeState{100, 37, true};
    }
    void progress() {
        QFETCH(GaugeState, before);
        QFETCH(int, progress);
        QFETCH(int, progressMax);
        QFETCH(GaugeState, after);
        const GaugeState result = progressed(before, progress, progressMax);
        QCOMPARE(result.maximum, after.maximum);
        QCOMPARE(result.value, after.value);
        QCOMPARE(result.visible, after.visible);
    }
};

// The rule is a plain function, so the test runs without an application object.
QTEST_APPLESS_MAIN(TestGauge)
#include "tst_gauge.moc"
