// The window's drawn pictures: each is drawn at both sizes, alike at both, inside its square and
// unlike the others; the program's icon looks like the desktop entry's SVG.
#include "common/drawnicons.h"

#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cstdlib>
#include <utility>

using namespace kzw;

namespace {

const std::pair<const char*, QIcon (*)()> Icons[] = {
    {"exit", exitIcon}, {"home", homeIcon}, {"speaker", speakerIcon},
    {"play", playIcon}, {"save", saveIcon}, {"reset", resetIcon},
};

QImage picture(const QIcon& icon, int size) {
    return icon.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32);
}

// The share of the picture's pixels that are more than half opaque.
double inkShare(const QImage& image) {
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            inked += qAlpha(image.pixel(x, y)) > 128;
    return double(inked) / (image.width() * image.height());
}

bool edgeIsClear(const QImage& image) {
    const int last = image.width() - 1;
    for (int i = 0; i <= last; ++i) {
        for (const QPoint point : {QPoint(i, 0), QPoint(i, last), QPoint(0, i), QPoint(last, i)}) {
            if (qAlpha(image.pixel(point)) > 128)
                return false;
        }
    }
    return true;
}

} // namespace

class TestDrawnIcons : public QObject {
    Q_OBJECT
private slots:
    void drawnAtBothSizes_data() {
        QTest::addColumn<int>("index");
        for (int i = 0; i < int(std::size(Icons)); ++i)
            QTest::newRow(Icons[i].first) << i;
    }
    void drawnAtBothSizes() {
        QFETCH(int, index);
        const QIcon icon = Icons[index].second();
        QCOMPARE(icon.availableSizes(), (QList<QSize>{QSize(16, 16), QSize(32, 32)}));
        for (const int size : {16, 32}) {
            const QImage image = picture(icon, size);
            QCOMPARE(image.size(), QSize(size, size));
            const double share = inkShare(image);
            QVERIFY2(share > 0.08 && share < 0.8, qPrintable(QString::number(share)));
            QVERIFY(edgeIsClear(image));
        }
        // The large picture is the small one drawn at twice the scale.
        const QImage small = picture(icon, 16);
        const QImage halved =
            picture(icon, 32).scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        long difference = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                difference += std::abs(qAlpha(small.pixel(x, y)) - qAlpha(halved.pixel(x, y)));
        QVERIFY2(difference / 256 < 24, qPrintable(QString::number(difference / 256)));
    }

    // The drawn program icon is the desktop entry's SVG at every size it is drawn at, as librsvg draws
    // the SVG: under 1% of the pixels differ by more than a quarter in any channel (0 to 0.6%: the
    // SVG's letter is set in a font, ours is a shape; one of the page's three lines left out makes it
    // 1.1% at 48 and 64 pixels).
    void programIconIsTheDesktopIcon_data() {
        QTest::addColumn<int>("size");
        for (const int size : {16, 24, 32, 48, 64})
            QTest::newRow(qPrintable(QStringLiteral("%1 pixels").arg(size))) << size;
    }
    void programIconIsTheDesktopIcon() {
        QFETCH(int, size);
        const QTemporaryDir dir;
        const QString drawing = dir.filePath(QStringLiteral("kzw.png"));
        QProcess rsvg;
        rsvg.start(QStringLiteral("rsvg-convert"),
                   {QStringLiteral("-w"), QString::number(size), QStringLiteral("-h"), QString::number(size),
                    QStringLiteral("-o"), drawing, QStringLiteral(KZW_SOURCE_DIR "/shell/themes/kzw.svg")});
        QVERIFY2(rsvg.waitForFinished() && rsvg.exitCode() == 0, "rsvg-convert (librsvg2-bin) draws the SVG");
        const QImage reference = QImage(drawing).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(reference.size(), QSize(size, size));
        const QIcon icon = programIcon();
        QVERIFY(icon.availableSizes().contains(QSize(size, size)));
        const QImage ours = picture(icon, size).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        int unlike = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const QRgb a = ours.pixel(x, y), b = reference.pixel(x, y);
                const int most = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                           std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
                unlike += most > 64;
            }
        }
        const double share = double(unlike) / (size * size);
        QVERIFY2(share < 0.01, qPrintable(QString::number(share)));
    }

    void eachIsItsOwn() {
        for (int i = 0; i < int(std::size(Icons)); ++i) {
            for (int j = i + 1; j < int(std::size(Icons)); ++j) {
                QVERIFY2(picture(Icons[i].second(), 16) != picture(Icons[j].second(), 16),
                         qPrintable(QStringLiteral("%1, %2").arg(Icons[i].first, Icons[j].first)));
            }
        }
    }
};

QTEST_MAIN(TestDrawnIcons)
#include "tst_drawnicons.moc"
