// Handing the heap's free pages back really shrinks the process.
#include "common/heaptrim.h"
#include "testsupport/residentmemory.h"

#include <QtTest>

#include <memory>
#include <vector>

class TestFreeHeap : public QObject {
    Q_OBJECT
private slots:
    // Megabytes freed below a block still in use stay mapped until trimmed (free() hands back a part
    // by itself; the trim takes the rest).
    void releaseGivesMemoryBack() {
        if (!kzw::test::plainHeap)
            QSKIP("the sanitizer keeps freed memory itself");
        std::vector<std::unique_ptr<char[]>> blocks;
        for (int i = 0; i < 2048; ++i) {
            blocks.emplace_back(new char[16 * 1024]);
            std::fill_n(blocks.back().get(), 16 * 1024, char(i));
        }
        auto top = std::make_unique<char[]>(1024); // keeps the heap's end from shrinking by itself
        top[0] = 1;
        blocks.clear();
        const long before = kzw::test::residentKiB();
        kzw::releaseFreeHeap();
        const long after = kzw::test::residentKiB();
        QVERIFY2(before - after > 8 * 1024, qPrintable(QStringLiteral("%1 → %2 KiB").arg(before).arg(after)));
    }
};

QTEST_GUILESS_MAIN(TestFreeHeap)
#include "tst_freeheap.moc"
