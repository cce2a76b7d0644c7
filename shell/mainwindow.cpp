#include "shell/mainwindow.h"

#include "browser/browserrouter.h"
#include "browser/externalwindows.h"
#include "buildsettings.h"
#include "learning/progresswindow.h"
#include "learning/reviewdialog.h"
#include "net/announcement.h"
#include "net/httpfetch.h"
#include "net/webconnect.h"
#include "pages/definitionpage.h"
#include "pages/lookup.h"
#include "pages/texttospeech.h"
#include "pages/webenvironment.h"
#include "shell/appearance.h"
#include "shell/childtabbar.h"
#include "shell/exportdialog.h"
#include "shell/navbarpanel.h"
#include "shell/permanentsubwindow.h"
#include "shell/trayicon.h"
#include "shell/updatedialogs.h"
#include "shell/usermessages.h"
#include "shell/wordgrid.h"
#include "shell/wordlistpanel.h"
#include "vocabulary/progresslog.h"
#include "vocabulary/storeerror.h"
#include "vocabulary/vocabularysession.h"
#include "vocabulary/wordquery.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace kzw {

namespace {

constexpr int DesignedClientWidth = 896;
constexpr int DesignedClientHeight = 872;
constexpr int LeftPanelWidth = 241;
constexpr int SizeBarWidth = 7;
// How long the definition page waits for the window's first frame at most.
constexpr int FirstFrameWaitMs = 100;

} // namespace

Tfrmmain::Tfrmmain(MainWindowDeps deps, QWidget* parent)
    : QMainWindow(parent)
    , m_deps(std::move(deps))
    , m_session(m_deps.session) {
    Q_ASSERT(m_session && m_deps.web);
    setObjectName(QStringLiteral("frmmain"));
    if (!m_deps.messages)
        m_deps.messages = std::make_shared<MessageBoxes>();
    if (!m_deps.saveChooser)
        m_deps.saveChooser = std::make_shared<ExportFileChooser>(
            m_session->programFolder(), [this] { return m_frameThemes->styleSheet(); });
    if (!m_deps.fetcher)
        m_deps.fetcher = std::make_shared<net::CurlFetcher>();
    if (!m_deps.speaker)
        m_deps.speaker = std::make_shared<pages::TextToSpeechSpeaker>();
    if (m_deps.progressPath.isEmpty())
        m_deps.progressPath = ProgressLog::defaultPath();
    if (!m_deps.endApplication)
        m_deps.endApplication = [] { QCoreApplication::exit(0); };
    m_frameThemes = new FrameThemes(this);
    m_tray = new TrayIcon(m_deps.trayAvailable, this);
    connect(m_tray, &TrayIcon::showMainWindowRequested, this, &Tfrmmain::N8Click);
    connect(m_tray, &TrayIcon::exitRequested, this, &Tfrmmain::MenuItem1Click);
    IdHTTP1 = new net::AnnouncementFetch(m_deps.fetcher, this);
    connect(IdHTTP1, &net::AnnouncementFetch::arrived, this, &Tfrmmain::announcementArrived);

    // Building the window applies the connection component's stored settings first, then arms the
    // automatic update check.
    WebConnect1 = std::make_unique<net::TWebConnect>(m_deps.connection);
    WebConnect1->applyStoredSettings();
    if (!m_deps.updatePrompts)
        m_deps.updatePrompts = std::make_shared<DialogPrompts>();
    auAutoUpgrader1 = new update::Updater(m_deps.updateSettings, m_deps.fetcher, this);
    m_automaticCheck = new update::AutomaticCheck(
        *auAutoUpgrader1, [this] { return WebConnect1->IsConnected(); }, this);
    m_updateDialogs =
        new UpdateDialogs(*auAutoUpgrader1, *m_deps.updatePrompts, *m_deps.messages, this,
                          m_deps.restartProgram ? m_deps.restartProgram : m_deps.endApplication);

    buildMenus();
    buildToolBar();
    buildCentralArea();

    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("bsSkinStatusBar1"));
    status->setSizeGripEnabled(false);
    status->setFixedHeight(21);
    setStatusBar(status);

    resize(DesignedClientWidth, DesignedClientHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    FormCreate();

    // The list's handlers, connected once the start-up has set the initial state.
    connect(pnlleft, &WordListPanel::letterTextChanged, this, &Tfrmmain::LoadWordList);
    connect(pnlleft, &WordListPanel::levelBoxChecked, this, &Tfrmmain::FilterByLevel);
    connect(pnlleft, &WordListPanel::levelCommand, this, &Tfrmmain::SetCurrentLevel);
    connect(pnlleft, &WordListPanel::exportRequested, this, &Tfrmmain::RzToolbarButton1Click);
    connect(pnlleft, &WordListPanel::wordClicked, this, &Tfrmmain::NextDBGrid1CellClick);
    connect(pnlleft, &WordListPanel::reviewRequested, this, &Tfrmmain::ReviewClick);
}

// The children go with the window; the session and the web environment outlive it.
Tfrmmain::~Tfrmmain() = default;

QMenu* Tfrmmain::levelMenu() const {
    return pnlleft->levelMenu();
}

void Tfrmmain::buildCentralArea() {
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_mdiArea = new QMdiArea(central);
    m_mdiArea->setObjectName(QStringLiteral("mdiArea"));
    m_mdiArea->setBackground(QColor(0x8e, 0xa9, 0xcf));
    bar1 = new ChildTabBar(m_mdiArea, central);
    bar1->setFixedHeight(21);
    bar1->hide();
    connect(bar1, &QTabBar::tabBarDoubleClicked, this, &Tfrmmain::bar1MouseDown);
    column->addWidget(bar1);

    m_splitter = new QSplitter(Qt::Horizontal, central);
    m_splitter->setObjectName(QStringLiteral("pnlleftSizeBar"));
    m_splitter->setHandleWidth(SizeBarWidth);
    m_splitter->setChildrenCollapsible(false);
    pnlleft = new WordListPanel(m_session->wordQuery(), m_splitter);
    m_splitter->addWidget(pnlleft);
    m_splitter->addWidget(m_mdiArea);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({LeftPanelWidth, DesignedClientWidth - LeftPanelWidth - SizeBarWidth});
    column->addWidget(m_splitter, 1);
    setCentralWidget(central);
    pages::prepareForWebViews(central);

    // Made after the children's area, so it goes after them.
    m_router = new browser::BrowserRouter(*m_deps.web, *this, this);
    m_bannerWindows = std::make_unique<browser::ExternalWindows>(*m_deps.web, m_deps.openExternally);
}

void Tfrmmain::addChildWindow(QMdiSubWindow* window) {
    m_mdiArea->addSubWindow(window);
    bar1->track(window);
    m_frameThemes->follow(window);
}

void Tfrmmain::setTabBarVisible(bool visible) {
    bar1->setVisible(visible);
}

void Tfrmmain::bringDefinitionPageToFront() {
    if (m_frmfirstWindow)
        m_mdiArea->setActiveSubWindow(m_frmfirstWindow);
}

void Tfrmmain::buildMenus() {
    auto* menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("bsSkinMainMenuBar1"));
    menuBar->setFixedHeight(22);
    bsSkinMainMenu1 = menuBar->addMenu(QStringLiteral("基础设置"));
    bsSkinMainMenu1->setObjectName(QStringLiteral("N1"));
    auto addItem = [this](const char* name, const QString& caption) {
        QAction* action = bsSkinMainMenu1->addAction(caption);
        action->setObjectName(QLatin1String(name));
        return action;
    };
    connect(addItem("N3", QStringLiteral("界面切换")), &QAction::triggered, this, &Tfrmmain::N3Click);
    connect(addItem("N6", QStringLiteral("在线更新")), &QAction::triggered, this, &Tfrmmain::N6Click);
    bsSkinMainMenu1->addSeparator()->setObjectName(QStringLiteral("N7"));
    connect(addItem("N9", QStringLiteral("关于")), &QAction::triggered, this, &Tfrmmain::N9Click);
    connect(addItem("N2", QStringLiteral("退出系统")), &QAction::triggered, this, &Tfrmmain::N2Click);
    m_frameThemes->follow(bsSkinMainMenu1);

    QMenu* learning = menuBar->addMenu(QStringLiteral("学习"));
    learning->setObjectName(QStringLiteral("mnulearning"));
    QAction* review = learning->addAction(QStringLiteral("复习当前列表"));
    review->setObjectName(QStringLiteral("actreview"));
    connect(review, &QAction::triggered, this, [this] { ReviewClick(pnlleft->shuffleChecked()); });
    QAction* progress = learning->addAction(QStringLiteral("学习进度"));
    progress->setObjectName(QStringLiteral("actprogress"));
    connect(progress, &QAction::triggered, this, &Tfrmmain::ProgressClick);
    m_frameThemes->follow(learning);
    setMenuBar(menuBar);
}

void Tfrmmain::buildToolBar() {
    bsSkinToolBar1 = new QToolBar(this);
    bsSkinToolBar1->setObjectName(QStringLiteral("bsSkinToolBar1"));
    bsSkinToolBar1->setMovable(false);
    bsSkinToolBar1->setFloatable(false);
    bsSkinToolBar1->setFixedHeight(25);
    auto* spacer = new QWidget(bsSkinToolBar1);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bsSkinToolBar1->addWidget(spacer);
    bsSkinSpeedButton1 = new QToolButton(bsSkinToolBar1);
    bsSkinSpeedButton1->setObjectName(QStringLiteral("bsSkinSpeedButton1"));
    bsSkinSpeedButton1->setText(QStringLiteral("退出"));
    bsSkinSpeedButton1->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    bsSkinSpeedButton1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bsSkinSpeedButton1->setAutoRaise(true);
    bsSkinSpeedButton1->setFixedWidth(49);
    connect(bsSkinSpeedButton1, &QToolButton::clicked, this, &Tfrmmain::bsSkinSpeedButton1Click);
    bsSkinToolBar1->addWidget(bsSkinSpeedButton1);
    addToolBar(Qt::TopToolBarArea, bsSkinToolBar1);
}

void Tfrmmain::FormCreate() {
    setWindowTitle(QString::fromUtf16(ApplicationTitle));
    // One guard: the first failure skips the rest and the window opens with what was reached.
    try {
        m_session->open();
        pnlleft->navPanel()->setCaption(m_session->settings().softShortName + QStringLiteral("词汇列表"));
        m_session->adoptDesignStatement();
        updateCountText();
        FBannerVisible = false;
        if (!WebConnect1->IsConnected())
            return;
        // The announcement step: the fetch runs on a worker, so start-up never waits on the network;
        // without an address (null or empty) it ends here silently.
        const auto& address = m_session->settings().announcementUrl;
        if (address && !address->isEmpty())
            IdHTTP1->start(*address);
    } catch (const std::exception&) {
        m_deps.messages->show(startupErrorMessage(), this);
    }
}

void Tfrmmain::announcementArrived(const net::AnnouncementResult& result) {
    FBannerVisible = result.fields.visible;
    FBannerHeight = result.fields.height;
    FBannerUrl = result.fields.url;
    if (frmfirst)
        frmfirst->applyBanner(FBannerVisible, FBannerHeight, FBannerUrl);
    if (result.malformed)
        m_deps.messages->show(startupErrorMessage(), this);
}

void Tfrmmain::updateCountText() {
    pnlleft->setCountText(m_session->rowCount());
}

void Tfrmmain::guarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const StoreError& error) {
        m_deps.messages->show({QString::fromUtf16(ApplicationTitle), error.message(), QMessageBox::Critical},
                              this);
    } catch (const std::exception& error) {
        m_deps.messages->show({QString::fromUtf16(ApplicationTitle), QString::fromLocal8Bit(error.what()),
                               QMessageBox::Critical},
                              this);
    }
}

void Tfrmmain::LoadWordList(const QString& letter) {
    guarded([&] {
        m_session->loadWordList(letter);
        updateCountText();
    });
}

void Tfrmmain::FilterByLevel(int color) {
    guarded([&] {
        m_session->filterByLevel(color);
        updateCountText();
    });
}

void Tfrmmain::SetCurrentLevel(const QVariant& color) {
    guarded([&] { m_session->setCurrentLevel(color); });
}

void Tfrmmain::RzToolbarButton1Click() {
    guarded([this] {
        if (!m_session->isListOpen())
            throw StoreError(noOpenListMessage());
        const auto target = m_deps.saveChooser->choose(this);
        if (!target)
            return;
        const ExportResult result = m_session->exportList(*target);
        if (!result.ok)
            throw StoreError(result.error);
    });
}

void Tfrmmain::ReviewClick(bool shuffled) {
    guarded([this, shuffled] {
        if (!m_session->isListOpen())
            throw StoreError(noOpenListMessage());
        if (m_session->rowCount() == 0) {
            m_deps.messages->show({QString::fromUtf16(ApplicationTitle),
                                   QStringLiteral("当前列表中没有词汇，无法开始复习。"),
                                   QMessageBox::Information},
                                  this);
            return;
        }
        ProgressLog history(m_deps.progressPath);
        ReviewRound round(*m_session, &history, reviewOrder(m_session->rowCount(), shuffled));
        const auto showError = [this](const QString& text) {
            m_deps.messages->show({QString::fromUtf16(ApplicationTitle), text, QMessageBox::Warning}, this);
        };
        ReviewDialog dialog(round, *m_deps.web,
                            {m_session->settings().pageTemplate, m_session->programFolder()}, showError,
                            this);
        dialog.setStyleSheet(m_frameThemes->styleSheet());
        dialog.exec();
    });
}

void Tfrmmain::ProgressClick() {
    guarded([this] {
        const auto days = progressByDay(ProgressLog(m_deps.progressPath).history(), m_session->levelCounts(),
                                        QDate::currentDate());
        if (m_progressWindow)
            m_progressWindow->close();
        auto* window = new ProgressWindow(days, this);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setStyleSheet(m_frameThemes->styleSheet());
        m_progressWindow = window;
        window->show();
    });
}

QWidget* Tfrmmain::progressWindow() const {
    return m_progressWindow;
}

QMdiSubWindow* Tfrmmain::definitionWindow() const {
    return m_frmfirstWindow;
}

void Tfrmmain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (m_firstShown)
        return;
    m_firstShown = true;
    resize(1024, 768);
    // The window and its word list appear first; the definition page, and with it the web engine,
    // follows right after the first frame (or a moment later where nothing is painted).
    QTimer::singleShot(FirstFrameWaitMs, this, &Tfrmmain::FormShow);
}

bool Tfrmmain::event(QEvent* event) {
    const bool handled = QMainWindow::event(event);
    if (event->type() == QEvent::Paint && m_firstShown && !m_firstFramePainted) {
        m_firstFramePainted = true;
        QTimer::singleShot(0, this, &Tfrmmain::FormShow);
    }
    return handled;
}

void Tfrmmain::FormShow() {
    // Only the first show makes the definition page; later shows change nothing.
    if (frmfirst)
        return;
    const ProductSettings& product = m_session->settings();
    pages::DefinitionPageSettings settings;
    settings.softName = product.softName;
    settings.softShortName = product.softShortName;
    settings.softVersion = product.softVersion;
    settings.firstPageUrl = product.firstPageUrl;
    settings.pageTemplate = product.pageTemplate;
    settings.programFolder = m_session->programFolder();
    settings.lookupRoot = m_deps.lookupRoot.isEmpty() ? pages::lookupRoot() : m_deps.lookupRoot;
    // The page's own connection component: its stored settings are applied as the page is built.
    net::TWebConnect pageConnection(m_deps.connection);
    pageConnection.applyStoredSettings();
    settings.online = pageConnection.IsConnected();

    m_frmfirstWindow = new PermanentSubWindow;
    frmfirst = new pages::Tfrmfirst(*m_deps.web, settings, m_router->fromDefinitionPage(),
                                    m_bannerWindows.get(), m_deps.speaker.get(), m_frmfirstWindow);
    m_frmfirstWindow->setWidget(frmfirst);
    m_frmfirstWindow->setWindowTitle(frmfirst->windowTitle());
    // The banner step, with what the announcement has brought so far.
    frmfirst->applyBanner(FBannerVisible, FBannerHeight, FBannerUrl);
    addChildWindow(m_frmfirstWindow);
    guarded([this] { frmfirst->FormShow(); });
    m_frmfirstWindow->showMaximized();
    m_mdiArea->setActiveSubWindow(m_frmfirstWindow);
    // The speaker's key works wherever the focus is in this window, child windows included.
    auto* speakKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_R), this);
    connect(speakKey, &QShortcut::activated, frmfirst, &pages::Tfrmfirst::speakWord);
    emit definitionPageReady();
}

void Tfrmmain::NextDBGrid1CellClick(int row) {
    try {
        if (!frmfirst)
            throw StoreError(QStringLiteral("单词释义页还没有打开"));
        if (!frmfirst->showWord(m_session->entryAt(row)))
            return;
        m_mdiArea->setActiveSubWindow(m_frmfirstWindow);
        m_frmfirstWindow->raise();
    } catch (const std::exception&) {
        m_deps.messages->show(
            {QString::fromUtf16(ApplicationTitle), QStringLiteral("请重新执行操作"), QMessageBox::NoIcon},
            this);
    }
}

void Tfrmmain::N3Click() {
    m_frameThemes->toggle();
}

void Tfrmmain::N6Click() {
    m_updateDialogs->checkNow();
}

void Tfrmmain::N9Click() {
    m_deps.messages->show(aboutMessage(), this);
}

void Tfrmmain::N2Click() {
    close();
}

void Tfrmmain::bsSkinSpeedButton1Click() {
    m_deps.endApplication();
}

void Tfrmmain::N8Click() {
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void Tfrmmain::bar1MouseDown(int index) {
    if (index < 0)
        return;
    if (m_mdiArea->subWindowList().size() == 1)
        bar1->hide();
    // The first press of the double click has brought the tab's child forward: it is the one closed.
    setUpdatesEnabled(false);
    const auto resume = qScopeGuard([this] { setUpdatesEnabled(true); });
    if (QMdiSubWindow* active = m_mdiArea->currentSubWindow())
        active->close();
}

void Tfrmmain::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Minimised, the window goes to the notification area where the desktop has one.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && isVisible() &&
        m_tray->takeMinimisedWindow())
        QMetaObject::invokeMethod(
            this, [this] { hide(); }, Qt::QueuedConnection);
}

void Tfrmmain::closeEvent(QCloseEvent* event) {
    // Each child is asked first; the definition page stays, a browser child goes.
    m_mdiArea->closeAllSubWindows();
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        m_deps.endApplication();
}

void Tfrmmain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    FormResize();
}

void Tfrmmain::FormResize() {
    pnlleft->grid()->viewport()->update();
}

void Tfrmmain::WMRestoreApp() {
    // Only the minimised state is cleared: a maximised window comes back maximised.
    if (isMinimized())
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    if (isHidden())
        show();
    QWidget* target = QApplication::activeModalWidget();
    if (!target)
        target = this;
    target->raise();
    target->activateWindow();
}

} // namespace kzw
