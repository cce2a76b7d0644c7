// A web view in a child window of a main window, as the program has them, reporting on standard
// output every 300 ms: "scale <the window's scale> <the page's scale>". Ends when its input closes.
#include "web/appscheme.h"
#include "web/webbrowser.h"
#include "web/webenvironment.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

int main(int argc, char* argv[]) {
    kzw::web::registerAppScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QTemporaryDir folder;
    kzw::web::WebEnvironment web(folder.path());
    QMainWindow window;
    auto* area = new QMdiArea;
    window.setCentralWidget(area);
    window.resize(800, 600);
    auto* view = new kzw::web::WebBrowser(web, nullptr);
    QMdiSubWindow* child = area->addSubWindow(view);
    window.show();
    child->showMaximized();
    view->LoadHtml("<html><body style='margin:0;background:#c00'>scale</body></html>");

    QTimer report;
    QObject::connect(&report, &QTimer::timeout, [&] {
        view->page()->runJavaScript(QStringLiteral("window.devicePixelRatio"), [&](const QVariant& page) {
            std::printf("scale %g %g\n", window.devicePixelRatioF(), page.toDouble());
            std::fflush(stdout);
        });
    });
    QObject::connect(view, &kzw::web::WebBrowser::DocumentComplete, [&] { report.start(300); });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char bytes[64];
        if (::read(STDIN_FILENO, bytes, sizeof bytes) <= 0)
            app.quit();
    });
    return app.exec();
}
