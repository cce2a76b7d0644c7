// The program's entry: one running copy per user, then the main window and the event loop.
#include "app/services.h"
#include "app/singleinstance.h"
#include "pages/appscheme.h"
#include "shell/appearance.h"
#include "shell/mainwindow.h"
#include "shell/usermessages.h"
#include "vocabulary/vocabularysession.h"

#include <QApplication>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char* argv[]) {
    // Decide who runs before anything else: a forwarding copy opens no store and makes no call.
    kzw::app::SingleInstance instance(kzw::app::privateRuntimeFolder());
    const auto role = instance.claim();
    if (role == kzw::app::SingleInstance::Role::Forwarded)
        return 0;
    if (role == kzw::app::SingleInstance::Role::Failed)
        std::fprintf(stderr, "kzw: running without the single-copy guard: %s\n",
                     qPrintable(instance.errorString()));

    // The program's data lies next to it. The settings store's key takes a while to derive: the
    // session starts on it now, while the application object is made.
    const QString programFolder =
        QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath();
    const auto services = kzw::app::Services::forProgram(programFolder);
    services->session->prepare();

    // The web engine needs both before the application object exists.
    kzw::pages::registerAppScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kzw"));
    QApplication::setApplicationDisplayName(QString::fromUtf16(kzw::ApplicationTitle));
    kzw::applyControlTheme(app);
    QApplication::setWindowIcon(kzw::programIcon());
    if (role == kzw::app::SingleInstance::Role::Primary && !instance.listen())
        std::fprintf(stderr, "kzw: cannot listen for later starts: %s\n", qPrintable(instance.errorString()));

    // The window goes before the services it was handed.
    services->completeForDesktop();
    kzw::Tfrmmain frmmain(services->windowDeps());
    QObject::connect(&instance, &kzw::app::SingleInstance::restoreRequested, &frmmain,
                     &kzw::Tfrmmain::WMRestoreApp);
    frmmain.show();
    app.exec();
    return 0;
}
