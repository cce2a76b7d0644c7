#pragma once

#include "shell/programparts.h"
#include "testsupport/fakeconnectionlayer.h"
#include "testsupport/fakefetcher.h"
#include "testsupport/fakepasswords.h"
#include "testsupport/fakespeaker.h"
#include "testsupport/fixtures.h"
#include "testsupport/recordingmessages.h"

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
class LearningController;
class Tfrmmain;
class TrayIcon;
class VocabularySession;
class WordListController;
namespace app {
struct Services;
}
namespace web {
class BrowserRouter;
class Tfrmfirst;
class WebEngineParts;
class WebEnvironment;
class WebParts;
} // namespace web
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

    // The fakes the parts below hold, for a test to steer and to read.
    std::shared_ptr<FakeConnectionLayer> connection = std::make_shared<FakeConnectionLayer>();
    std::shared_ptr<RecordingMessages> messages = std::make_shared<RecordingMessages>();
    // The announcement server: fails every request unless told to answer. A test may hand in
    // another fetcher (a real one against a local server) as parts.fetcher.
    std::shared_ptr<FakeFetcher> fakeFetcher = std::make_shared<FakeFetcher>();
    // Words spoken; no sound device needed.
    std::shared_ptr<FakeSpeaker> speaker = std::make_shared<FakeSpeaker>();
    // The desktop's secret service for the sync's password: none unless a test hands in another.
    std::shared_ptr<FakePasswords> syncPasswords = std::make_shared<FakePasswords>();
    // How often the window ended the application (tests keep running), and restarts asked for.
    std::shared_ptr<int> applicationEnds = std::make_shared<int>(0);
    std::shared_ptr<int> restarts = std::make_shared<int>(0);
    // What the window asked the desktop's browser to open; nothing leaves the test.
    std::shared_ptr<QList<QUrl>> openedExternally = std::make_shared<QList<QUrl>>();
    // The file an import reads, asked for when the learner imports (empty: the learner cancels).
    QString importFile;

    // What every start() hands the composition root: the fakes above, no notification area, no
    // update source, the level history inside the test's folder; the program's own part for every
    // member left empty. Set a member to put a part of the test's in.
    ReplaceableParts parts;
    // Set: the web side comes from the module kzw_web in this folder, as in the program (a folder
    // without it: the web side cannot be loaded). Empty: it is made directly, and web() reaches it.
    QString webModuleDirectory;

    // Builds the services and the window, which runs its start-up sequence.
    Tfrmmain& start();
    // Shows the window and waits until it is exposed and, after its first show, until the definition
    // page has been made.
    bool show();
    Tfrmmain& window() const { return *m_window; }
    app::Services& services() const { return *m_services; }
    VocabularySession& session() const;
    web::WebEnvironment& web() const;

private:
    QString m_folder;
    QString m_password;
    // The web side, made directly (no module) and kept from one start to the next.
    std::unique_ptr<web::WebParts> m_web;
    web::WebEngineParts* m_engine = nullptr;
    std::unique_ptr<app::Services> m_services;
    std::unique_ptr<Tfrmmain> m_window;
};

// The main window's parts, found as a screen reader or a learner would find them: by object name
// or type under the window.
web::Tfrmfirst* definitionPage(const QWidget& window);
QMdiSubWindow* definitionWindow(const QWidget& window);
ChildTabBar* tabBar(const QWidget& window);
QMdiArea* mdiArea(const QWidget& window);
QMenu* levelMenu(const QWidget& window);
TrayIcon& trayIcon(const QWidget& window);
web::BrowserRouter& router(const QWidget& window);
update::AutomaticCheck& automaticUpdateCheck(const QWidget& window);
WordListController& wordList(const QWidget& window);
LearningController& learning(const QWidget& window);
// The progress window, when one is open.
QWidget* progressWindow();

} // namespace kzw::test
