// Handing freed heap back once the pages have settled: one trim after a burst of pages.
#include "web/heaptrim.h"

#include <QtTest>

using namespace kzw::web;
using namespace std::chrono_literals;

class TestHeapTrim : public QObject {
    Q_OBJECT
private slots:
    // Pages finishing one after another put the trim off; it comes once, after the last.
    void oneTrimAfterABurst() {
        int trims = 0;
        QuietHeapTrim trim(300ms, [&trims] { ++trims; });
        for (int page = 0; page < 4; ++page) {
            trim.pageLoaded();
            QTest::qWait(100);
        }
        QCOMPARE(trims, 0);
        QTRY_COMPARE_WITH_TIMEOUT(trims, 1, 2000);
        QTest::qWait(500);
        QCOMPARE(trims, 1);
        trim.pageLoaded(); // a later page: trimmed again
        QTRY_COMPARE_WITH_TIMEOUT(trims, 2, 2000);
    }
};

QTEST_GUILESS_MAIN(TestHeapTrim)
#include "tst_heaptrim.moc"
