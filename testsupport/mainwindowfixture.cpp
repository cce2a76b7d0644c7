#include "testsupport/mainwindowfixture.h"

#include "pages/webenvironment.h"
#include "shell/mainwindow.h"
#include "vocabulary/vocabularysession.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

namespace kzw::test {

MainWindowFixture::MainWindowFixture(QString folder, QString password)
    : m_folder(std::move(folder))
    , m_password(std::move(password)) {}

MainWindowFixture::~MainWindowFixture() = default;

Tfrmmain& MainWindowFixture::start() {
    m_window.reset();
    m_session = std::make_unique<VocabularySession>(m_folder, m_password);
    if (!m_web)
        m_web = std::make_unique<pages::WebEnvironment>(m_folder);
    MainWindowDeps deps;
    deps.session = m_session.get();
    deps.web = m_web.get();
    deps.connection = connection;
    deps.messages = messages;
    deps.saveChooser = saveChooser;
    deps.lookupRoot = lookupRoot;
    deps.fetcher = fetcher;
    deps.endApplication = [ends = applicationEnds] { ++*ends; };
    deps.trayAvailable = [available = trayAvailable] { return available; };
    deps.updateSettings = updateSettings;
    deps.updatePrompts = updatePrompts;
    deps.restartProgram = [restarts = restarts] { ++*restarts; };
    deps.openExternally = [opened = openedExternally](const QUrl& url) { opened->append(url); };
    deps.speaker = speaker;
    deps.progressPath = progressPath.isEmpty()
                            ? QDir(m_folder).filePath(QStringLiteral("userdata/kzw/progress.db"))
                            : progressPath;
    m_window = std::make_unique<Tfrmmain>(deps);
    return *m_window;
}

bool MainWindowFixture::show() {
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window.get()))
        return false;
    // The definition page follows the window's first frame.
    QSignalSpy ready(m_window.get(), &Tfrmmain::definitionPageReady);
    return m_window->definitionPage() || ready.wait(5000);
}

} // namespace kzw::test
