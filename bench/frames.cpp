// Watches the whole X screen for the moment a starting program's picture is finished: grabs it about
// every 25 ms and prints the wall-clock time (ms since 1970) of every frame never seen before, then
// "done <time of the last new frame>" once no new frame came for the settle time (a blinking caret
// repeats earlier frames, so it does not keep the picture unfinished). Prints "ready" after its
// first grab. Usage: kzw_bench_frames [settle ms = 1500] [timeout ms = 30000]
#include <QDateTime>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QSet>
#include <QTimer>

#include <cstdio>

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const qint64 settle = arguments.size() > 1 ? arguments.at(1).toLongLong() : 1500;
    const qint64 timeout = arguments.size() > 2 ? arguments.at(2).toLongLong() : 30000;
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 2;

    QSet<size_t> seen;
    const qint64 started = QDateTime::currentMSecsSinceEpoch();
    qint64 lastNew = started;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const QImage frame = screen->grabWindow(0).toImage();
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        const size_t hash = qHashBits(frame.constBits(), size_t(frame.sizeInBytes()));
        if (!seen.contains(hash)) {
            seen.insert(hash);
            if (seen.size() == 1) {
                std::printf("ready\n");
            } else {
                lastNew = now;
                std::printf("%lld\n", now);
            }
            std::fflush(stdout);
        }
        // Done once something new appeared and then nothing new for the settle time.
        if ((seen.size() > 1 && now - lastNew >= settle) || now - started >= timeout) {
            std::printf("done %lld\n", seen.size() > 1 ? lastNew : 0LL);
            std::fflush(stdout);
            app.quit();
        }
    });
    timer.start(25);
    return app.exec();
}
