#pragma once

#include "shell/mainwindow.h"
#include "update/updater.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>

class QUrl;

namespace kzw {
class FrameThemes;
class SaveFileChooser;
class UpdatePrompts;
class UserMessages;
class VocabularySession;
namespace net {
class AnnouncementFetch;
class ConnectionLayer;
class HttpFetcher;
} // namespace net
namespace pages {
class Speaker;
class WebEnvironment;
} // namespace pages
} // namespace kzw

namespace kzw::app {

// Everything the program runs on, made in one place for the program and for its tests alike. The
// session comes first: its settings key is derived while the application object is made. The rest
// is made by completeForDesktop() once the application exists, each part only where it is still
// empty, so a test hands in a fake by setting that member before. Members go in reverse order, the
// session last.
struct Services {
    Services(QString programFolder, QString settingsPassword);
    ~Services();
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    // The installed program: the build's settings key, update source and restart.
    static std::unique_ptr<Services> forProgram(const QString& programFolder);

    // Fills every empty member with the program's own part.
    void completeForDesktop();
    // What the main window is handed; complete first.
    MainWindowDeps windowDeps() const;

    QString programFolder;
    std::unique_ptr<VocabularySession> session;
    std::unique_ptr<pages::WebEnvironment> web;
    std::shared_ptr<net::ConnectionLayer> connection;
    std::shared_ptr<net::HttpFetcher> fetcher;
    std::shared_ptr<pages::Speaker> speaker;
    std::shared_ptr<UserMessages> messages;
    std::unique_ptr<FrameThemes> themes;
    std::shared_ptr<SaveFileChooser> saveChooser;
    // The online update: no source unless set (the program sets the build's).
    update::UpdateSettings updateSettings;
    std::shared_ptr<UpdatePrompts> updatePrompts;
    std::unique_ptr<update::Updater> updater;
    std::unique_ptr<net::AnnouncementFetch> announcement;
    // The learner's level history; under the XDG data folder when empty.
    QString progressPath;
    // The online dictionary's look-up root; the build's when empty.
    QString lookupRoot;
    std::function<QDateTime()> clock;
    std::function<void(const QUrl&)> openExternally;
    std::function<void()> endApplication;
    std::function<void()> restartProgram;
    std::function<bool()> trayAvailable;
};

} // namespace kzw::app
