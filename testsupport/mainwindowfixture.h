#pragma once

#include "testsupport/fakeconnectionlayer.h"
#include "testsupport/fakefetcher.h"
#include "testsupport/fakespeaker.h"
#include "testsupport/fixtures.h"
#include "testsupport/recordingmessages.h"
#include "update/updater.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <memory>

namespace kzw {
class SaveFileChooser;
class Tfrmmain;
class UpdatePrompts;
class VocabularySession;
namespace pages {
class WebEnvironment;
}
} // namespace kzw

namespace kzw::test {

// A main window over the stores in a folder, as the program builds it: a session and a web
// environment that outlive the window, a fake connection (online unless told otherwise) and
// recorded messages. Set the public fields before start().
class MainWindowFixture {
public:
    explicit MainWindowFixture(QString folder, QString password = QString::fromLatin1(TestPassword));
    ~MainWindowFixture();
    MainWindowFixture(const MainWindowFixture&) = delete;
    MainWindowFixture& operator=(const MainWindowFixture&) = delete;

    std::shared_ptr<FakeConnectionLayer> connection = std::make_shared<FakeConnectionLayer>();
    std::shared_ptr<RecordingMessages> messages = std::make_shared<RecordingMessages>();
    std::shared_ptr<SaveFileChooser> saveChooser; // the real dialog when empty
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
    // Words spoken; no sound device needed.
    std::shared_ptr<FakeSpeaker> speaker = std::make_shared<FakeSpeaker>();
    // The review history, inside the test's folder.
    QString progressPath;

    // Builds the window, which runs its start-up sequence.
    Tfrmmain& start();
    // Shows the window and waits until it is exposed and, after its first show, until the definition
    // page has been made.
    bool show();
    Tfrmmain& window() const { return *m_window; }
    VocabularySession& session() const { return *m_session; }
    pages::WebEnvironment& web() const { return *m_web; }

private:
    QString m_folder;
    QString m_password;
    std::unique_ptr<pages::WebEnvironment> m_web;
    std::unique_ptr<VocabularySession> m_session;
    std::unique_ptr<Tfrmmain> m_window;
};

} // namespace kzw::test
