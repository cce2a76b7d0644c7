#pragma once

#include "testsupport/fakeconnectionlayer.h"
#include "testsupport/fakefetcher.h"
#include "testsupport/fakepasswords.h"
#include "testsupport/fakespeaker.h"
#include "testsupport/fixtures.h"
#include "testsupport/recordingmessages.h"
#include "update/updater.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QWidget;

namespace kzw {
class ChildTabBar;
class FrameThemes;
class LearningController;
class SaveFileChooser;
class Tfrmmain;
class TrayIcon;
class UpdatePrompts;
class VocabularySession;
class WordListController;
namespace app {
struct Services;
}
namespace browser {
class BrowserRouter;
class WebEngineParts;
} // namespace browser
namespace pages {
class Tfrmfirst;
class WebEnvironment;
class WebParts;
} // namespace pages
} // namespace kzw

namespace kzw::test {

// A main window over the stores in a folder, made through the program's composition root with
// fakes in place of the desktop: a fake connection (online unless told otherwise), recorded
// messages, a fake announcement server and speaker. Set the public fields before start().
class MainWindowFixture {
public:
    explicit MainWindowFixture(QString folder, QString password = QString::fromLatin1(TestPassword));
    ~MainWindowFixture();
    MainWindowFixture(const MainWindowFixture&) = delete;
    MainWindowFixture& operator=(const MainWindowFixture&) = delete;

    std::shared_ptr<FakeConnectionLayer> connection = std::make_shared<FakeConnectionLayer>();
    std::shared_ptr<RecordingMessages> messages = std::make_shared<RecordingMessages>();
    std::shared_ptr<SaveFileChooser> saveChooser; // the real dialog when empty
    // The file an import reads (empty: the learner cancels).
    QString importFile;
    QString lookupRoot;
    // The announcement server: fails every request unless told to answer. A test may hand in
    // another fetcher (a real one against a local server).
    std::shared_ptr<FakeFetcher> fakeFetcher = std::make_shared<FakeFetcher>();
    std::shared_ptr<net::HttpFetcher> fetcher = fakeFetcher;
    // How often the window ended the application (tests keep running).
    std::shared_ptr<int> applicationEnds = std::make_shared<int>(0);
    // Whether the desktop has a notification area.
    bool trayAvailable = false;
    // The online update: no source unless a test sets one; its questions; restarts asked for.
    update::UpdateSettings updateSettings;
    std::shared_ptr<UpdatePrompts> updatePrompts;
    std::shared_ptr<int> restarts = std::make_shared<int>(0);
    // What the window asked the desktop's browser to open; nothing leaves the test.
    std::shared_ptr<QList<QUrl>> openedExternally = std::make_shared<QList<QUrl>>();
    // Set: the web side comes from the module kzw_web in this folder, as in the program (a folder
    // without it: the web side cannot be loaded). Empty: it is made directly, and web() reaches it.
    QString webModuleDirectory;
    // Words spoken; no sound device needed.
    std::shared_ptr<FakeSpeaker> speaker = std::make_shared<FakeSpeaker>();
    // The level history, inside the test's folder unless set.
    QString progressPath;
    // The desktop's secret service for the sync's password: none unless a test says otherwise.
    std::shared_ptr<FakePasswords> syncPasswords = std::make_shared<FakePasswords>();
    // A real secret service, used in place of syncPasswords when set.
    std::shared_ptr<sync::PasswordStore> secretService;
    // The clock of the learning commands; the real one unless set.
    std::function<QDateTime()> clock;

    // Builds the services and the window, which runs its start-up sequence.
    Tfrmmain& start();
    // Shows the window and waits until it is exposed and, after its first show, until the definition
    // page has been made.
    bool show();
    Tfrmmain& window() const { return *m_window; }
    app::Services& services() const { return *m_services; }
    VocabularySession& session() const;
    pages::WebEnvironment& web() const;

private:
    QString m_folder;
    QString m_password;
    // The web side, made directly (no module) and kept from one start to the next.
    std::unique_ptr<pages::WebParts> m_web;
    browser::WebEngineParts* m_engine = nullptr;
    std::unique_ptr<app::Services> m_services;
    std::unique_ptr<Tfrmmain> m_window;
};

// The main window's parts, found as a screen reader or a learner would find them: by object name
// or type under the window.
pages::Tfrmfirst* definitionPage(const QWidget& window);
QMdiSubWindow* definitionWindow(const QWidget& window);
ChildTabBar* tabBar(const QWidget& window);
QMdiArea* mdiArea(const QWidget& window);
QMenu* levelMenu(const QWidget& window);
TrayIcon& trayIcon(const QWidget& window);
browser::BrowserRouter& router(const QWidget& window);
update::AutomaticCheck& automaticUpdateCheck(const QWidget& window);
WordListController& wordList(const QWidget& window);
LearningController& learning(const QWidget& window);
// The progress window, when one is open.
QWidget* progressWindow();

} // namespace kzw::test
