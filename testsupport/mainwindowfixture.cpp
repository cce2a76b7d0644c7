/*
 * Starts and restarts the main window under test with fakes plugged in, and finds its pieces by
 * object name or type. The constructor fills `parts`; each start() copies them over fresh
 * services, lets those complete themselves and builds the window on them. The web side outlives a
 * restart: it moves from the old services back to the fixture and on to the new ones. show() and
 * the accessors need a start() before them.
 */
#include "testsupport/mainwindowfixture.h"

#include "app/services.h"
#include "learning/learningcontroller.h"
#include "shell/appearance.h"
#include "shell/childtabbar.h"
#include "shell/mainwindow.h"
#include "shell/trayicon.h"
#include "shell/wordlistcontroller.h"
#include "vocabulary/vocabularysession.h"
#include "web/browserrouter.h"
#include "web/definitionpage.h"
#include "web/modulewebparts.h"
#include "web/webengineparts.h"
#include "web/webenvironment.h"

#include "testsupport/fakepasswords.h"
#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

#include <QSignalSpy>
#include <QTest>

namespace kzw::test {

MainWindowFixture::MainWindowFixture(QString folder, QString password)
    : m_folder(std::move(folder))
    , m_password(std::move(password)) {
    // Each part takes its own share of a fake here, so putting another object into a field such as
    // `connection` later leaves the part on the old one; change `parts` for that.
    parts.connection = connection;
    parts.messages = messages;
    parts.fetcher = fakeFetcher;
    parts.speaker = speaker;
    parts.syncPasswords = syncPasswords;
    // Reads importFile when the import asks, so a test may still set it after start().
    parts.chooseImportFile = [this](QWidget*) { return importFile; };
    parts.endApplication = [ends = applicationEnds] { ++*ends; };
    parts.restartProgram = [restarts = restarts] { ++*restarts; };
    parts.openExternally = [opened = openedExternally](const QUrl& url) { opened->append(url); };
    parts.trayAvailable = [] { return false; };
    parts.progressPath = QDir(m_folder).filePath(QStringLiteral("userdata/kzw/progress.db"));
}

MainWindowFixture::~MainWindowFixture() {
    m_window.reset();
    m_services.reset();
}

Tfrmmain& MainWindowFixture::start() {
    m_window.reset();
    // Take the web side back before the old services are replaced, or it would go with them.
    if (m_services)
        m_web = std::move(m_services->web);
    m_services = std::make_unique<app::Services>(m_folder, m_password);
    app::Services& s = *m_services;
    if (!m_web && !webModuleDirectory.isEmpty())
        m_web = web::moduleWebParts(webModuleDirectory, m_folder);
    // m_engine stays valid over later starts because the same object is moved along, not made
    // anew.
    if (!m_web) {
        auto engine = std::make_unique<web::WebEngineParts>(m_folder);
        m_engine = engine.get();
        m_web = std::move(engine);
    }
    s.web = std::move(m_web);
    // Must come before completeForDesktop(), which fills in the members still empty.
    static_cast<ReplaceableParts&>(s) = parts;
    s.completeForDesktop();
    m_window = std::make_unique<Tfrmmain>(s);
    return *m_window;
}

bool MainWindowFixture::show() {
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window.get()))
        return false;
    // The definition page follows the window's first frame.
    QSignalSpy ready(m_window.get(), &Tfrmmain::definitionPageReady);
    // The page may exist by now; its signal is then past, and waiting would only time out.
    return definitionPage(*m_window) || ready.wait(5000);
}

VocabularySession& MainWindowFixture::session() const {
    return *m_services->session;
}

web::WebEnvironment& MainWindowFixture::web() const {
    return m_engine->environment();
}

web::Tfrmfirst* definitionPage(const QWidget& window) {
    return window.findChild<web::Tfrmfirst*>();
}

QMdiSubWindow* definitionWindow(const QWidget& window) {
    web::Tfrmfirst* page = definitionPage(window);
    return page ? qobject_cast<QMdiSubWindow*>(page->parentWidget()) : nullptr;
}

ChildTabBar* tabBar(const QWidget& window) {
    return window.findChild<ChildTabBar*>();
}

QMdiArea* mdiArea(const QWidget& window) {
    return window.findChild<QMdiArea*>(QStringLiteral("mdiArea"));
}

QMenu* levelMenu(const QWidget& window) {
    return window.findChild<QMenu*>(QStringLiteral("bsSkinPopupMenu1"));
}

TrayIcon& trayIcon(const QWidget& window) {
    return *window.findChild<TrayIcon*>();
}

web::BrowserRouter& router(const QWidget& window) {
    return *window.findChild<web::BrowserRouter*>();
}

update::AutomaticCheck& automaticUpdateCheck(const QWidget& window) {
    return *window.findChild<update::AutomaticCheck*>();
}

WordListController& wordList(const QWidget& window) {
    return *window.findChild<WordListController*>();
}

LearningController& learning(const QWidget& window) {
    return *window.findChild<LearningController*>();
}

QWidget* progressWindow() {
    // A window that was closed but not deleted is still listed here, hence the visibility test.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->objectName() == QLatin1String("frmprogress") && top->isVisible())
            return top;
    }
    return nullptr;
}

} // namespace kzw::test
