// The raster engine's pool threads started ahead of the window's first paint.
#include "app/paintthreads.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QThreadPool>
#include <QtTest>

using kzw::app::startPaintThreads;

namespace {

int threadCount() {
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// What a window's paint asks of the engine: a translucent fill over all its rows.
void paintRows(int rows) {
    QImage image(1024, rows, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(image.rect(), QColor(31, 35, 40, 128));
}

} // namespace

class TestPaintThreads : public QObject {
    Q_OBJECT

    int m_threadsWithoutPool = 0;

    // The pool with none of its threads left, as at a start.
    void emptyPool() {
        QVERIFY(QThreadPool::globalInstance()->waitForDone(5000));
        QTRY_COMPARE(threadCount(), m_threadsWithoutPool); // the last ones may still be ending
    }

private slots:
    void initTestCase() { m_threadsWithoutPool = threadCount(); } // the test's own threads are running

    void windowHeights_data() {
        QTest::addColumn<int>("rows");
        QTest::newRow("a window at its first size") << 768;
        QTest::newRow("the same at twice the scale") << 1536;
        QTest::newRow("rows that are no multiple of 64") << 800;
    }

    // Without the threads started ahead, the paint starts them itself: what the start-up avoids.
    void aPaintStartsPoolThreads_data() { windowHeights_data(); }
    void aPaintStartsPoolThreads() {
        QFETCH(int, rows);
        if (QThreadPool::globalInstance()->maxThreadCount() < 2)
            QSKIP("a pool of one thread: the engine has nothing to split a fill over");
        emptyPool();
        const int before = threadCount();
        paintRows(rows);
        QVERIFY2(threadCount() > before, "the paint started no thread: nothing to start ahead");
    }

    void aPaintAfterwardsStartsNoThread_data() { windowHeights_data(); }
    void aPaintAfterwardsStartsNoThread() {
        QFETCH(int, rows);
        emptyPool();
        const int started = startPaintThreads(rows);
        QVERIFY(started > 0 && started <= QThreadPool::globalInstance()->maxThreadCount());
        QTRY_COMPARE(QThreadPool::globalInstance()->activeThreadCount(), 0);
        const int before = threadCount();
        paintRows(rows);
        paintRows(rows);
        QCOMPARE(threadCount(), before);
    }

    // A pool held to fewer threads gets no more, and every job still ends.
    void aSmallPoolIsNotOverrun() {
        emptyPool();
        QThreadPool* pool = QThreadPool::globalInstance();
        const int max = pool->maxThreadCount();
        pool->setMaxThreadCount(2);
        const int before = threadCount();
        QCOMPARE(startPaintThreads(768), 2);
        QTRY_COMPARE(pool->activeThreadCount(), 0);
        QCOMPARE(threadCount(), before + 2);
        pool->setMaxThreadCount(max);
    }
};

QTEST_MAIN(TestPaintThreads)
#include "tst_paintthreads.moc"
