#include "app/services.h"

#include "backup/restore.h"

#include "buildsettings.h"
#include "common/modules.h"
#include "dictionary/dictionary.h"
#include "net/announcement.h"
#include "net/httpfetch.h"
#include "net/networkmanagerlayer.h"
#include "pages/lookup.h"
#include "shell/appearance.h"
#include "shell/exportdialog.h"
#include "shell/updatedialogs.h"
#include "shell/usermessages.h"
#include "speech/texttospeech.h"
#include "sync/passwordstore.h"
#include "vocabulary/progresslog.h"
#include "vocabulary/storeerror.h"
#include "vocabulary/vocabularysession.h"
#include "web/modulewebparts.h"
#include "web/webparts.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QProcess>
#include <QSystemTrayIcon>

namespace kzw::app {

namespace {

// The online update as the build sets it up; no source when the build gives no address or key.
update::UpdateSettings buildUpdateSettings(const QString& programFolder) {
    update::UpdateSettings settings;
    settings.infoUrl = QString::fromUtf8(build::updateUrl);
    settings.publicKey = QByteArray::fromBase64(QByteArray(build::updatePublicKey));
    settings.currentVersion = QString::fromUtf8(build::version);
    // Resolving the link gives the real file's path, even when the program was started through a
    // symbolic link.
    settings.program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    settings.statePath = QDir(programFolder).filePath(QStringLiteral("update.state"));
    settings.infoLimits.totalTimeoutMs = 15000;
    settings.infoLimits.lowSpeedSeconds = 10;
    // A program file takes longer; a stalled transfer is given up after half a minute.
    settings.downloadLimits.connectTimeoutMs = 10000;
    // 30 * 60 * 1000 is 1,800,000 ms, half an hour for the whole download, against 15 s for the
    // update information.
    settings.downloadLimits.totalTimeoutMs = 30 * 60 * 1000;
    settings.downloadLimits.lowSpeedBytesPerSecond = 512;
    settings.downloadLimits.lowSpeedSeconds = 30;
    // The Debian package leaves this mark beside the program.
    settings.packageManaged = QFileInfo::exists(QDir(programFolder).filePath(QStringLiteral("packaged")));
    return settings;
}

// Starts the program again once this copy has gone (or the new copy would only bring this one
// forward), then ends this one.
void restartThisProgram() {
    // The shell gets the process id as $0 and the program's path as $1, so neither needs quoting
    // inside the script. kill -0 sends no signal and just tests whether the process exists. The
    // shell is detached because it has to outlive this copy.
    QProcess::startDetached(
        QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"), QStringLiteral("while kill -0 \"$0\" 2>/dev/null; do sleep 0.2; done; exec \"$1\""),
         QString::number(QCoreApplication::applicationPid()), QCoreApplication::applicationFilePath()});
    QCoreApplication::exit(0);
}

// `make` runs only for an empty member, so a part handed in earlier also spares the cost of
// building the default.
template <typename T, typename Make> void fill(T& member, Make make) {
    if (!member)
        member = make();
}

} // namespace

Services::Services(QString folder, QString settingsPassword) {
    programFolder = std::move(folder);
    dictionary = std::make_unique<Dictionary>(Dictionary::pathIn(programFolder));
    // A word another computer put into the learner's own book takes its entry from the dictionary
    // when no book here holds it.
    session = std::make_unique<VocabularySession>(
        programFolder, std::move(settingsPassword),
        [dictionary = dictionary.get()](const QString& word) { return dictionary->find(word); });
}

std::unique_ptr<Services> Services::forProgram(const QString& programFolder) {
    auto services = std::make_unique<Services>(programFolder, QString::fromUtf8(build::settingsPassword));
    services->updateSettings = buildUpdateSettings(programFolder);
    // Set here so that the later fill keeps it; a Services made directly through the constructor
    // falls back to ending the application.
    services->restartProgram = &restartThisProgram;
    return services;
}

void Services::finishRestore() {
    // A restore chosen in the last run is put in place before any of the learner's files is read.
    try {
        if (const std::optional<backup::RestoreReport> restored =
                backup::finishRestore(backup::backupsFolder(progressPath)))
            restoreOutcome = restored->text(clock().date());
    } catch (const StoreError& error) {
        restoreOutcome = QStringLiteral("备份没能全部恢复，下次启动时会再试一次：%1").arg(error.message());
        restoreFailed = true;
    }
}

void Services::completeForDesktop() {
    if (moduleFolder.isEmpty())
        moduleFolder = moduleDirectory();
    fill(web, [this] { return web::moduleWebParts(moduleFolder, programFolder); });
    fill(connection, [] { return std::make_shared<net::NetworkManagerLayer>(); });
    fill(fetcher, [this] { return std::make_shared<net::ModuleFetcher>(moduleFolder); });
    fill(speaker, [this] { return std::make_shared<speech::TextToSpeechSpeaker>(moduleFolder); });
    fill(messages, [] { return std::make_shared<MessageBoxes>(); });
    fill(themes, [] { return std::make_unique<FrameThemes>(); });
    fill(saveChooser, [this] {
        return std::make_shared<ExportFileChooser>(programFolder, [themes = themes.get()] { return themes->styleSheet(); });
    });
    fill(updatePrompts, [] { return std::make_shared<DialogPrompts>(); });
    fill(updater, [this] { return std::make_unique<update::Updater>(updateSettings, fetcher); });
    fill(announcement, [this] { return std::make_unique<net::AnnouncementFetch>(fetcher); });
    if (progressPath.isEmpty())
        progressPath = ProgressLog::defaultPath();
    if (lookupRoot.isEmpty())
        lookupRoot = pages::lookupRoot();
    fill(clock, [] { return [] { return QDateTime::currentDateTime(); }; });
    finishRestore();
    session->setHistoryPath(progressPath);
    session->shelf().setBook(chosenBook(QFileInfo(progressPath).absolutePath()));
    fill(syncPasswords, [this] {
        return std::shared_ptr<sync::PasswordStore>(sync::secretServicePasswords(moduleFolder));
    });
    fill(chooseImportFile, [] {
        return [](QWidget* parent) {
            return QFileDialog::getOpenFileName(parent, QStringLiteral("导入生词"), QDir::homePath(),
                                                QStringLiteral("单词表 (*.txt *.tsv *.csv);;所有文件 (*)"));
        };
    });
    fill(openExternally, [] { return [](const QUrl& url) { QDesktopServices::openUrl(url); }; });
    fill(endApplication, [] { return [] { QCoreApplication::exit(0); }; });
    fill(restartProgram, [this] { return endApplication; });
    fill(trayAvailable, [] { return [] { return QSystemTrayIcon::isSystemTrayAvailable(); }; });
}

} // namespace kzw::app
