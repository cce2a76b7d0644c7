// Memory of the whole process tree (the web engine's processes included) after browser children
// were opened and closed 10 times and 100 times: a leak shows as growth between the two.
#include "benchutil.h"
#include "vocabulary/vocabularysession.h"
#include "web/appscheme.h"
#include "web/browserrouter.h"
#include "web/tfrmweb.h"
#include "web/webbrowser.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <cstdio>
#include <stdexcept>

using namespace kzw;
using namespace kzw::test;

namespace {

// Opens a child on the program's home page, waits for it, closes it and waits until it is gone.
void cycle(Tfrmmain& window) {
    web::Tfrmweb* child = router(window).openInFront();
    bench::loadAndWait(child->browser()->page(),
                       [child] { child->browser()->Navigate(QStringLiteral("kzw://app/res/home.html")); });
    // The child goes through deleteLater; carry that out here, as the main loop would.
    QPointer<QWidget> subWindow = child->parentWidget();
    subWindow->close();
    while (subWindow) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Lets the engine's processes settle before reading memory.
void settle() {
    QEventLoop loop;
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);
    loop.exec();
}

void measure(const QString& folder) {
    const auto fixture = bench::windowFixture(folder, false);
    Tfrmmain& window = bench::startWindow(*fixture);
    window.show();
    window.activateWindow();
    settle();
    const long atStart = bench::treePssKiB();
    const int first = bench::runs(10);
    const int total = first + bench::runs(90);
    for (int i = 0; i < first; ++i)
        cycle(window);
    settle();
    const long afterFirst = bench::treePssKiB();
    for (int i = first; i < total; ++i)
        cycle(window);
    settle();
    const long afterAll = bench::treePssKiB();
    std::printf("browser children: PSS of the process tree\n");
    std::printf("  %-34s %10ld KiB\n", "shown, no child", atStart);
    std::printf("  %-34s %10ld KiB\n", qPrintable(QStringLiteral("after %1 open/close cycles").arg(first)),
                afterFirst);
    std::printf("  %-34s %10ld KiB\n", qPrintable(QStringLiteral("after %1 open/close cycles").arg(total)),
                afterAll);
    std::printf("  %-34s %8.2fx\n", "growth ratio, all to first", afterFirst > 0 ? double(afterAll) / double(afterFirst) : 0.0);
}

} // namespace

int main(int argc, char* argv[]) {
    web::registerAppScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    if (app.arguments().size() < 2) {
        std::fprintf(stderr, "usage: kzw_bench_browsers <data folder>\n");
        return 2;
    }
    // The work runs inside the application's event loop, where the engine expects to be driven.
    int result = 0;
    QTimer::singleShot(0, &app, [&] {
        try {
            measure(app.arguments().at(1));
        } catch (const std::exception& error) {
            std::fprintf(stderr, "kzw_bench_browsers: %s\n", error.what());
            result = 1;
        }
        app.quit();
    });
    app.exec();
    return result;
}
