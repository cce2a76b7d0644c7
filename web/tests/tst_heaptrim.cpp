// Handing freed heap back: the trim waits for the pages to settle, and really shrinks the process.
#include "web/heaptrim.h"

#include <QFile>
#include <QtTest>

#include <memory>
#include <vector>

using namespace kzw::web;
using namespace std::chrono_literals;

namespace {

long residentKiB() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        qFatal("cannot read /proc/self/statm");
    return statm.readAll().split(' ').value(1).toLong() * 4;
}

} // namespace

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

    // Megabytes freed below a block still in use stay mapped until trimmed (free() hands back a part
    // by itself; the trim takes the rest).
    void releaseGivesMemoryBack() {
        std::vector<std::unique_ptr<char[]>> blocks;
        for (int i = 0; i < 2048; ++i) {
            blocks.emplace_back(new char[16 * 1024]);
            std::fill_n(blocks.back().get(), 16 * 1024, char(i));
        }
        auto top = std::make_unique<char[]>(1024); // keeps the heap's end from shrinking by itself
        top[0] = 1;
        blocks.clear();
        const long before = residentKiB();
        releaseFreeHeap();
        const long after = residentKiB();
        QVERIFY2(before - after > 8 * 1024, qPrintable(QStringLiteral("%1 → %2 KiB").arg(before).arg(after)));
    }
};

QTEST_GUILESS_MAIN(TestHeapTrim)
#include "tst_heaptrim.moc"
