#include "shell/mainwindow.h"

#include "common/startuptrace.h"
#include "learning/learningcontroller.h"
#include "net/announcement.h"
#include "net/webconnect.h"
#include "shell/appearance.h"
#include "shell/backupcontroller.h"
#include "shell/bookcontroller.h"
#include "shell/childwindows.h"
#include "shell/failurepresenter.h"
#include "shell/firstframe.h"
#include "shell/mainlayout.h"
#include "shell/navbarpanel.h"
#include "shell/programparts.h"
#include "shell/synccontroller.h"
#include "shell/trayicon.h"
#include "shell/updatedialogs.h"
#include "shell/windowactivation.h"
#include "shell/wordgrid.h"
#include "shell/wordlistcontroller.h"
#include "shell/wordlistpanel.h"
#include "shell/wordlookupcontroller.h"
#include "update/updater.h"
#include "vocabulary/fieldvalue.h"
#include "vocabulary/storeerror.h"
#include "vocabulary/vocabularysession.h"
#include "web/announcementbanner.h"
#include "web/webparts.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

#include <exception>

namespace kzw {

namespace {

// How long the definition page waits for the window's first frame at most.
constexpr int FirstFrameWaitMs = 100;
// The window's size at its first show.
constexpr QSize FirstWindowSize(1024, 768);

} // namespace

Tfrmmain::Tfrmmain(ProgramParts& parts, QWidget* parent)
    : QMainWindow(parent)
    , m_parts(parts)
    , m_failures(new FailurePresenter(*parts.messages, this))
    , WebConnect1(std::make_unique<net::TWebConnect>(parts.connection)) {
    setObjectName(QStringLiteral("frmmain"));
    VocabularySession& session = *m_parts.session;
    // The connection component's stored settings come first, then the automatic update check.
    WebConnect1->applyStoredSettings();
    m_updateDialogs = new UpdateDialogs(*m_parts.updater, *m_parts.updatePrompts, *m_failures, this,
                                        m_parts.restartProgram);
    new update::AutomaticCheck(
        *m_parts.updater, [this] { return WebConnect1->IsConnected(); }, this);

    auto* tray = new TrayIcon(m_parts.trayAvailable, this);
    tray->watch(this);
    connect(tray, &TrayIcon::exitRequested, this, &Tfrmmain::N2Click);

    buildMenus();
    // Where a minimise cannot reach the notification area, the window is sent there by command.
    QMenu* basics = menuBar()->findChild<QMenu*>(QStringLiteral("N1"));
    basics->insertAction(basics->findChild<QAction*>(QStringLiteral("N7")), tray->hideCommand());
    connect(basics, &QMenu::aboutToShow, tray, &TrayIcon::updateHideCommand);
    connect(buildToolBar(*this), &QToolButton::clicked, this, &Tfrmmain::bsSkinSpeedButton1Click);
    const CentralArea central = buildCentralArea(*this, session.list().query());
    const StatusLines status = buildStatusBar(*this);
    pnlleft = central.panel;
    m_children = new ChildWindows(*central.area, *central.tabBar, *m_parts.themes, *this, this);
    m_list = new WordListController(session.list(), *pnlleft, *m_parts.saveChooser, *m_failures, this);
    m_learning = new LearningController(
        session, *m_parts.web, m_parts.speaker.get(), m_parts.progressPath, m_parts.moduleFolder, m_parts.clock,
        [themes = m_parts.themes.get()](QWidget* w) { themes->follow(w); }, this);
    connect(m_learning, &LearningController::todayCountChanged, pnlleft, &WordListPanel::setTodayCount);
    connect(m_learning, &LearningController::writtenRoundRunning, pnlleft, &WordListPanel::setWordsHidden);
    connect(m_learning, &LearningController::failed, m_failures, &FailurePresenter::error);
    connect(m_learning, &LearningController::warned, m_failures, &FailurePresenter::warning);
    connect(m_learning, &LearningController::noticed, m_failures, &FailurePresenter::notice);
    connect(m_learning, &LearningController::memoryFitted, this,
            [this](const QString& text) { statusBar()->showMessage(text, 15000); });
    connect(m_learning, &LearningController::planFooterChanged, status.plan, [line = status.plan](const QString& text) {
        line->setText(text);
        line->setVisible(!text.isEmpty());
    });
    m_books = new BookController(session.shelf(), session.ownBook(), session.list(), *m_parts.dictionary,
                                 *m_failures, [this] { return m_parts.chooseImportFile(this); }, this);
    connect(m_books, &BookController::bookChanged, this, &Tfrmmain::showOpenBook);
    m_lookup = new WordLookupController(session.levels(), session.ownBook(), *m_parts.dictionary,
                                        m_parts.speaker.get(), m_parts.moduleFolder, this, this);
    m_parts.web->setLookupHandler(
        [lookup = QPointer(m_lookup)](QWidget* view, const QString& selection, const QRect& anchor,
                                      const QString& hyphenated) {
            if (lookup)
                lookup->lookUp(selection, anchor, view, hyphenated);
        });
    connect(m_lookup, &WordLookupController::failed, m_failures, &FailurePresenter::error);
    // Words that come into or go out of the open book, or answers merged from another computer,
    // change the list's counts and today's round alike.
    const auto openBookChanged = [this] {
        m_list->refreshCount();
        m_learning->refreshToday();
    };
    m_sync = new SyncController(
        session.history(), session.ownBook(), [&session] { return session.catchUpWithHistory(); },
        m_parts.fetcher, m_parts.syncPasswords, m_parts.progressPath, m_parts.clock, this);
    connect(m_sync, &SyncController::statusChanged, status.sync,
            [line = status.sync](const QString& text, const QString& details) {
                line->setText(text);
                line->setToolTip(details);
            });
    connect(m_sync, &SyncController::failed, m_failures, &FailurePresenter::error);
    connect(m_sync, &SyncController::historyMerged, this, openBookChanged);
    connect(m_learning, &LearningController::roundRunning, m_sync, &SyncController::setRoundRunning);
    m_backups =
        new BackupController(session, m_parts.progressPath, m_parts.clock, m_parts.restartProgram, this);
    connect(m_backups, &BackupController::failed, m_failures, &FailurePresenter::error);
    connect(m_backups, &BackupController::noticed, m_failures, &FailurePresenter::notice);
    connect(m_backups, &BackupController::quietlyFailed, this, [this](const QString& reason) {
        statusBar()->showMessage(QStringLiteral("自动备份失败：") + reason, 30000);
    });
    connect(m_learning, &LearningController::roundRunning, m_backups, &BackupController::setRoundRunning);
    connect(m_lookup, &WordLookupController::ownBookChanged, this, [this, openBookChanged] {
        if (m_parts.session->shelf().book().own)
            openBookChanged();
    });
    connect(m_books, &BookController::listChanged, this, openBookChanged);
    QMenu* booksMenu = menuBar()->findChild<QMenu*>(QStringLiteral("mnubooks"));
    connect(booksMenu, &QMenu::aboutToShow, m_books, [this, booksMenu] { m_books->fillMenu(*booksMenu); });
    connect(m_parts.announcement.get(), &net::AnnouncementFetch::arrived, this,
            [this](const net::AnnouncementResult& r) {
                if (r.malformed)
                    m_failures->show(startupErrorMessage());
            });

    // The window is made at its first size: a compositor may hold a window to the size it was
    // first shown at (mutter does), so it is not resized once shown.
    resize(FirstWindowSize);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    FormCreate();
    // The window and its word list appear first; the definition page, and with it the web engine,
    // follows right after the first frame.
    afterFirstFrame(*this, FirstFrameWaitMs, [this] { FormShow(); });

    // The list's requests, connected once the start-up has set the initial state.
    m_list->connectPanel();
    connect(pnlleft, &WordListPanel::levelCommand, m_learning, &LearningController::SetCurrentLevel);
    connect(pnlleft, &WordListPanel::reviewRequested, m_learning, &LearningController::ReviewClick);
    connect(pnlleft, &WordListPanel::todayRequested, m_learning, &LearningController::TodayClick);
    connect(pnlleft, &WordListPanel::wordClicked, this, &Tfrmmain::NextDBGrid1CellClick);
    m_books->connectPanel(*pnlleft);
}

// The children go with the window; what it was handed outlives it.
Tfrmmain::~Tfrmmain() = default;

void Tfrmmain::buildMenus() {
    struct Item {
        const char* name;
        const char* caption; // empty: a separator
        std::function<void()> run;
    };
    const auto addMenu = [this](const char* name, const char* caption, const QList<Item>& items) {
        QMenu* menu = menuBar()->addMenu(QString::fromUtf8(caption));
        menu->setObjectName(QLatin1String(name));
        for (const Item& item : items) {
            QAction* action = *item.caption ? menu->addAction(QString::fromUtf8(item.caption)) : menu->addSeparator();
            action->setObjectName(QLatin1String(item.name));
            if (item.run)
                connect(action, &QAction::triggered, this, item.run);
        }
        m_parts.themes->follow(menu);
    };
    menuBar()->setObjectName(QStringLiteral("bsSkinMainMenuBar1"));
    menuBar()->setFixedHeight(22);
    addMenu("N1", "基础设置",
            {{"N3", "界面切换", [this] { N3Click(); }},
             {"N6", "在线更新", [this] { N6Click(); }},
             {"actsyncsettings", "同步设置", [this] { m_sync->SettingsClick(); }},
             {"actsyncnow", "立即同步", [this] { m_sync->SyncNowClick(); }},
             {"actbackup", "备份与恢复", [this] { m_backups->BackupClick(); }},
             {"N7", "", {}},
             {"N9", "关于", [this] { N9Click(); }},
             {"N2", "退出系统", [this] { N2Click(); }}});
    addMenu("mnulearning", "学习",
            {{"actreview", "复习当前列表",
              [this] { m_learning->ReviewClick(pnlleft->shuffleChecked(), pnlleft->dictationChecked()); }},
             {"acttoday", "今日复习", [this] { m_learning->TodayClick(pnlleft->dictationChecked()); }},
             {"actprogress", "学习进度", [this] { m_learning->ProgressClick(); }},
             {"actplan", "学习计划", [this] { m_learning->PlanClick(); }},
             {"actoptimize", "优化记忆参数", [this] { m_learning->OptimizeClick(); }},
             {"N10", "", {}},
             {"actlearningsettings", "学习设置", [this] { m_learning->SettingsClick(); }}});
    addMenu("mnubooks", "词书", {});
}

void Tfrmmain::FormCreate() {
    setWindowTitle(QString::fromUtf16(ApplicationTitle));
    VocabularySession& session = *m_parts.session;
    // One guard: the first failure skips the rest and the window opens with what was reached.
    try {
        session.open();
        pnlleft->navPanel()->setCaption(session.bookName() + QStringLiteral("词汇列表"));
        session.list().adoptDesignStatement();
        m_list->refreshCount();
        // The announcement runs in the background, so start-up never waits on the network; without
        // a connection or an address (null or empty) the step ends here silently.
        const auto& address = session.settings().announcementUrl;
        if (WebConnect1->IsConnected() && address && !address->isEmpty())
            m_parts.announcement->start(*address);
    } catch (const StoreError& error) {
        m_failures->show(startupErrorMessage(error.message()));
    } catch (const std::exception& error) {
        m_failures->show(startupErrorMessage(QString::fromLocal8Bit(error.what())));
    }
}

void Tfrmmain::FormShow() {
    startupMark("first frame");
    const VocabularySession& session = *m_parts.session;
    // The page's own connection component: its stored settings are applied as the page is built.
    net::TWebConnect pageConnection(m_parts.connection);
    pageConnection.applyStoredSettings();
    auto settings = web::DefinitionPageSettings::from(session.settings(), session.shelf().programFolder(),
                                                      m_parts.lookupRoot, pageConnection.IsConnected());
    frmfirst =
        m_parts.web->makeDefinitionPage(settings, m_parts.speaker.get(), *m_children, m_parts.openExternally);
    if (frmfirst) {
        frmfirst->setBook(session.bookName(), session.shelf().book().own);
        web::followAnnouncement(*frmfirst, *m_parts.announcement);
        m_children->openDefinitionPage(frmfirst->widget());
        startupMark("definition page made");
        m_failures->run([this] { frmfirst->FormShow(); });
        // The speaker's key works wherever the focus is in this window, child windows included.
        auto* speakKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_R), this);
        connect(speakKey, &QShortcut::activated, frmfirst->widget(),
                [page = frmfirst] { page->speakWord(); });
    } else {
        m_failures->error(m_parts.web->unavailableReason());
    }
    // Today's count reads the schedule (replayed from the history the first time): after the picture.
    m_learning->refreshToday();
    emit definitionPageReady();
    // Once the window is shown: the sync runs on its own thread and never holds it up.
    QTimer::singleShot(0, m_sync, &SyncController::syncQuietly);
    m_backups->afterStart(m_parts.restoreOutcome, m_parts.restoreFailed);
}

void Tfrmmain::showOpenBook() {
    const QString name = m_parts.session->bookName();
    pnlleft->navPanel()->setCaption(name + QStringLiteral("词汇列表"));
    pnlleft->clearLevelBoxes();
    m_list->refreshCount();
    if (frmfirst)
        frmfirst->setBook(name, m_parts.session->shelf().book().own);
    m_learning->refreshToday();
}

void Tfrmmain::NextDBGrid1CellClick(int row) {
    using Shown = web::DefinitionPage::Shown;
    if (!frmfirst)
        return; // no web side: the learner was told once, as the window first showed
    QString reason;
    try {
        const Shown shown = frmfirst->showWord(wordText(m_parts.session->list().entryAt(row)));
        if (shown == Shown::Nothing)
            return;
        if (shown == Shown::Word) {
            m_children->bringDefinitionPageToFront();
            m_children->definitionWindow()->raise();
            return;
        }
        reason = nullTextMessage(QStringLiteral("word")); // the page shows; the word itself is missing
    } catch (const StoreError& error) {
        reason = error.message();
    } catch (const std::exception& error) {
        reason = QString::fromUtf8(error.what());
    }
    m_failures->retry(reason);
}

void Tfrmmain::N3Click() {
    m_parts.themes->toggle();
}

void Tfrmmain::N6Click() {
    m_updateDialogs->checkNow();
}

void Tfrmmain::N9Click() {
    m_failures->show(aboutMessage());
}

void Tfrmmain::N2Click() {
    close();
}

void Tfrmmain::bsSkinSpeedButton1Click() {
    m_parts.endApplication();
}

void Tfrmmain::closeEvent(QCloseEvent* event) {
    m_children->closeAll();
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        m_parts.endApplication();
}

void Tfrmmain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // FormResize: the grid repaints its footer along the new width.
    pnlleft->grid()->viewport()->update();
}

void Tfrmmain::WMRestoreApp(const QByteArray& token) {
    bringBack(*this, token);
}

} // namespace kzw
