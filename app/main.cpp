// The program's entry: one running copy per user, then the main window and the event loop.
#include "app/paintthreads.h"
#include "app/services.h"
#include "app/singleinstance.h"
#include "common/backgroundtask.h"
#include "common/drawnicons.h"
#include "common/privatefolder.h"
#include "common/startuptrace.h"
#include "shell/appearance.h"
#include "shell/mainwindow.h"
#include "shell/qtlanguage.h"
#include "shell/usermessages.h"
#include "vocabulary/vocabularysession.h"
#include "web/webparts.h"

#include <QApplication>
#include <QFileInfo>
#include <QOpenGLContext>

#include <cstdio>

#include <fontconfig/fontconfig.h>

namespace {

using kzw::app::SingleInstance;

// A start that may not run says why, on standard error and in a message box, and opens nothing.
int refuseToStart(int argc, char* argv[], SingleInstance::Role role, const QString& reason) {
    const bool running = role == SingleInstance::Role::Unreachable;
    const QString text =
        running ? QStringLiteral("悦词坊已经在运行，但没有回应，无法把它调到前面。")
                : QStringLiteral("无法确认悦词坊是否已经在运行。为保护词库和复习记录，这次没有启动。");
    std::fprintf(stderr, "kzw: %s %s\n", qPrintable(text), qPrintable(reason));
    QApplication app(argc, argv);
    kzw::installQtTranslations(app);
    QApplication::setApplicationDisplayName(QString::fromUtf16(kzw::ApplicationTitle));
    QApplication::setWindowIcon(kzw::programIcon());
    const auto box = kzw::makeMessageBox({QString::fromUtf16(kzw::ApplicationTitle), text,
                                          running ? QMessageBox::Information : QMessageBox::Warning, reason},
                                         nullptr);
    box->exec();
    return 1;
}

// The program draws nothing with OpenGL: web views draw through Qt Quick's software renderer.
// On X11 the platform would still load the OpenGL driver when the web engine looks for OpenGL as it
// starts (about 100 ms, and the driver's memory). Unless the learner chose an OpenGL integration,
// the platform is told there is none while the application object is made. The platform settles
// its OpenGL support at the first question about it, asked here at once, so programs started later
// do not inherit the setting.
class WithoutOpenGL {
public:
    WithoutOpenGL()
        : m_chosen(qEnvironmentVariableIsSet(Variable)) {
        if (!m_chosen)
            qputenv(Variable, "none");
    }
    void settle() {
        if (m_chosen)
            return;
        QOpenGLContext::supportsThreadedOpenGL();
        qunsetenv(Variable);
    }

private:
    static constexpr char Variable[] = "QT_XCB_GL_INTEGRATION";
    bool m_chosen;
};

} // namespace

int main(int argc, char* argv[]) {
    kzw::startupMark("main");
    // Decide who runs before anything else: a forwarding copy opens no store and makes no call.
    SingleInstance instance(kzw::learnerDataFolder());
    const auto role = instance.claim(SingleInstance::activationToken());
    if (role == SingleInstance::Role::Forwarded)
        return 0;
    if (role != SingleInstance::Role::Primary)
        return refuseToStart(argc, argv, role, instance.errorString());

    // The program's data lies next to it. The settings store's key takes a while to derive: the
    // session starts on it now, while the application object is made.
    const QString programFolder =
        QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath();
    const auto services = kzw::app::Services::forProgram(programFolder);
    services->session->prepare();
    // The window's first text loads the font configuration: its files are read and parsed here,
    // beside the application object's making, instead of in the window's build.
    kzw::BackgroundTask<bool> fontConfiguration;
    fontConfiguration.start([](const std::atomic<bool>&) { return FcInit() == FcTrue; });
    kzw::startupMark("single copy claimed, key derivation started");

    WithoutOpenGL withoutOpenGL;
    QApplication app(argc, argv);
    withoutOpenGL.settle();
    QApplication::setApplicationName(QStringLiteral("kzw"));
    QApplication::setApplicationDisplayName(QString::fromUtf16(kzw::ApplicationTitle));
    kzw::applyControlTheme(app);
    kzw::installQtTranslations(app);
    QApplication::setWindowIcon(kzw::programIcon());
    kzw::startupMark("application made");
    // Without it, later starts cannot bring this copy forward, but still do not run beside it.
    if (!instance.listen())
        std::fprintf(stderr, "kzw: cannot listen for later starts: %s\n", qPrintable(instance.errorString()));

    // The window goes before the services it was handed.
    services->completeForDesktop();
    kzw::startupMark("services made");
    kzw::Tfrmmain frmmain(*services);
    kzw::startupMark("window built, list filled");
    QObject::connect(&instance, &SingleInstance::restoreRequested, &frmmain, &kzw::Tfrmmain::WMRestoreApp);
    frmmain.show();
    kzw::startupMark("window shown");
    // The web engine's libraries are mapped while the window paints its first frame, with threads
    // that no longer have to start while the mapping holds the loader.
    kzw::app::startPaintThreads(qRound(frmmain.height() * frmmain.devicePixelRatioF()));
    services->web->preload();
    app.exec();
    return 0;
}
