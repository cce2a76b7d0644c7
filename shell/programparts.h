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
namespace speech {
class Speaker;
}
namespace web {
class WebParts;
}
namespace sync {
class PasswordStore;
}
class Dictionary;
class FrameThemes;
class SaveFileChooser;
class UpdatePrompts;
class UserMessages;
class VocabularySession;

// The parts a caller may hand in before the composition root completes the rest: shared handles
// and plain values, so one set serves every window started over them (a test starts several).
struct ReplaceableParts {
    QString moduleFolder; // where the modules are (moduleDirectory() when empty)
    std::shared_ptr<net::ConnectionLayer> connection;
    std::shared_ptr<net::HttpFetcher> fetcher;
    std::shared_ptr<speech::Speaker> speaker;
    std::shared_ptr<UserMessages> messages;
    std::shared_ptr<SaveFileChooser> saveChooser;
    // The online update: no source unless set (the program sets the build's).
    update::UpdateSettings updateSettings;
    std::shared_ptr<UpdatePrompts> updatePrompts;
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

// The one list of the program's parts: what the main window is given, made by the composition root
// (app::Services, which fills whatever is still empty) for the program and for its tests alike.
// A test sets a fake into a member before the root completes the rest. The parts outlive the window
// made over them. The ones owned here go in reverse order: the session after the web side, the
// dictionary its own book finds entries in after the session.
struct ProgramParts : ReplaceableParts {
    ProgramParts();
    ~ProgramParts();
    ProgramParts(const ProgramParts&) = delete;
    ProgramParts& operator=(const ProgramParts&) = delete;

    QString programFolder;
    std::unique_ptr<Dictionary> dictionary; // the dictionary store beside the program
    std::unique_ptr<VocabularySession> session;
    std::unique_ptr<web::WebParts> web; // the web side, loaded after the first frame
    std::unique_ptr<FrameThemes> themes;
    std::unique_ptr<update::Updater> updater;
    std::unique_ptr<net::AnnouncementFetch> announcement;
    // What a restore finished at this start put back (see backup::finishRestore), or why it could
    // not be finished; the window says it once it is up.
    QString restoreOutcome;
    bool restoreFailed = false;
};

} // namespace kzw
