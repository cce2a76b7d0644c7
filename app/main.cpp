// The program's entry: one running copy per user, then the main window and the event loop.
#include "app/singleinstance.h"
#include "buildsettings.h"
#include "net/networkmanagerlayer.h"
#include "pages/appscheme.h"
#include "pages/webenvironment.h"
#include "shell/appearance.h"
#include "shell/mainwindow.h"
#include "shell/usermessages.h"
#include "vocabulary/vocabularysession.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>

namespace {

// The online update as the build sets it up; no source when the build gives no address or key.
kzw::update::UpdateSettings updateSettings(const QString& programFolder) {
    kzw::update::UpdateSettings settings;
    settings.infoUrl = QString::fromUtf8(kzw::build::updateUrl);
    settings.publicKey = QByteArray::fromBase64(QByteArray(kzw::build::updatePublicKey));
    settings.currentVersion = QString::fromUtf8(kzw::build::version);
    settings.program = QCoreApplication::applicationFilePath();
    settings.statePath = QDir(programFolder).filePath(QStringLiteral("update.state"));
    settings.infoLimits.totalTimeoutMs = 15000;
    settings.infoLimits.lowSpeedSeconds = 10;
    // A program file takes longer; a stalled transfer is given up after half a minute.
    settings.downloadLimits.connectTimeoutMs = 10000;
    settings.downloadLimits.totalTimeoutMs = 30 * 60 * 1000;
    settings.downloadLimits.lowSpeedBytesPerSecond = 512;
    settings.downloadLimits.lowSpeedSeconds = 30;
    return settings;
}

} // namespace

int main(int argc, char* argv[]) {
    // Decide who runs before anything else: a forwarding copy opens no store and makes no call.
    kzw::app::SingleInstance instance(kzw::app::privateRuntimeFolder());
    const auto role = instance.claim();
    if (role == kzw::app::SingleInstance::Role::Forwarded)
        return 0;
    if (role == kzw::app::SingleInstance::Role::Failed)
        std::fprintf(stderr, "kzw: running without the single-copy guard: %s\n",
                     qPrintable(instance.errorString()));

    // The settings store's key takes a while to derive: let that run while the application starts.
    // The program's data lies next to it.
    const QString programFolder =
        QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath();
    kzw::VocabularySession session(programFolder, QString::fromUtf8(kzw::build::settingsPassword));
    session.prepare();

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

    // Made before the window and gone after it, like the session: the window's pages live in the web
    // profile and its word list reads the session's query.
    kzw::pages::WebEnvironment web(programFolder);

    kzw::MainWindowDeps deps;
    deps.session = &session;
    deps.web = &web;
    deps.connection = std::make_shared<kzw::net::NetworkManagerLayer>();
    deps.messages = std::make_shared<kzw::MessageBoxes>();
    deps.updateSettings = updateSettings(programFolder);
    deps.restartProgram = [] {
        // The new copy waits until this one has gone, or it would only bring this one forward.
        QProcess::startDetached(
            QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"),
             QStringLiteral("while kill -0 \"$0\" 2>/dev/null; do sleep 0.2; done; exec \"$1\""),
             QString::number(QCoreApplication::applicationPid()), QCoreApplication::applicationFilePath()});
        QCoreApplication::exit(0);
    };
    kzw::Tfrmmain frmmain(std::move(deps));
    QObject::connect(&instance, &kzw::app::SingleInstance::restoreRequested, &frmmain,
                     &kzw::Tfrmmain::WMRestoreApp);
    frmmain.show();
    app.exec();
    return 0;
}
