#pragma once

#include "update/updater.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>

class QUrl;
class QWidget;

namespace kzw {

namespace net {
class AnnouncementFetch;
class ConnectionLayer;
class HttpFetcher;
} // namespace net
namespace pages {
class Speaker;
class WebParts;
} // namespace pages
namespace sync {
class PasswordStore;
}
class Dictionary;
class FrameThemes;
class SaveFileChooser;
class UpdatePrompts;
class UserMessages;
class VocabularySession;

// The one list of the program's parts: what the main window is given, made by the composition root
// (app::Services, which fills whatever is still empty) for the program and for its tests alike.
// A test sets a fake into a member before the root completes the rest. The parts outlive the window
// made over them. Members go in reverse order, the session last.
struct ProgramParts {
    ProgramParts();
    ~ProgramParts();
    ProgramParts(const ProgramParts&) = delete;
    ProgramParts& operator=(const ProgramParts&) = delete;

    QString programFolder;
    QString moduleFolder; // where the modules are (moduleDirectory() when empty)
    std::unique_ptr<VocabularySession> session;
    std::unique_ptr<pages::WebParts> web; // the web side, loaded after the first frame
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
    std::unique_ptr<Dictionary> dictionary; // the dictionary store beside the program
    std::shared_ptr<sync::PasswordStore> syncPasswords; // the sync's password between runs
    // Asks the learner for a word file to import into their own book (empty: cancelled).
    std::function<QString(QWidget* parent)> chooseImportFile;
    QString progressPath; // the learner's level history (under the XDG data folder when empty)
    QString lookupRoot;   // the online dictionary's look-up root (the build's when empty)
    std::function<QDateTime()> clock;
    std::function<void(const QUrl&)> openExternally; // the banner's new windows
    std::function<void()> endApplication;
    std::function<void()> restartProgram; // after an update has been installed
    std::function<bool()> trayAvailable;  // whether the desktop has a notification area
};

} // namespace kzw
