#include "shell/mainwindow.h"

#include "net/webconnect.h"
#include "pages/definitionpage.h"
#include "pages/lookup.h"
#include "pages/webbrowser.h"
#include "pages/webenvironment.h"
#include "pages/wordpage.h"
#include "shell/exportdialog.h"
#include "shell/navbarpanel.h"
#include "shell/usermessages.h"
#include "shell/wordgrid.h"
#include "shell/wordlistpanel.h"
#include "vocabulary/sqlite.h"
#include "vocabulary/store.h"
#include "vocabulary/storeerror.h"
#include "vocabulary/wordexport.h"
#include "vocabulary/wordlist.h"
#include "vocabulary/wordquery.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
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

QString withTrailingSeparator(const QString& folder) {
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

} // namespace

Tfrmmain::Tfrmmain(MainWindowDeps deps, QWidget* parent)
    : QMainWindow(parent)
    , m_deps(std::move(deps))
    , qrytemp(new WordQuery(this))
    , qrycss(QStringLiteral("select css from style"))
    , qrycfg(QStringLiteral("select * from cfg")) {
    setObjectName(QStringLiteral("frmmain"));
    if (!m_deps.messages)
        m_deps.messages = std::make_shared<MessageBoxes>();
    if (!m_deps.saveChooser)
        m_deps.saveChooser = std::make_shared<ExportFileChooser>(m_deps.programFolder);
    qrytemp->setObjectName(QStringLiteral("qrytemp"));
    qrytemp->setStatement(QString::fromUtf16(DesignWordStatement));

    // Building the window applies the connection component's stored settings first.
    WebConnect1 = std::make_unique<net::TWebConnect>(m_deps.connection);
    WebConnect1->applyStoredSettings();

    buildMenus();
    buildToolBar();

    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    bar1 = new QTabBar(central);
    bar1->setObjectName(QStringLiteral("bar1"));
    bar1->setFixedHeight(21);
    bar1->setTabsClosable(true);
    bar1->setMovable(true);
    bar1->setDocumentMode(true);
    bar1->setExpanding(false);
    bar1->hide();
    column->addWidget(bar1);

    m_splitter = new QSplitter(Qt::Horizontal, central);
    m_splitter->setObjectName(QStringLiteral("pnlleftSizeBar"));
    m_splitter->setHandleWidth(SizeBarWidth);
    m_splitter->setChildrenCollapsible(false);
    pnlleft = new WordListPanel(*qrytemp, m_splitter);
    m_splitter->addWidget(pnlleft);
    m_mdiArea = new QMdiArea(central);
    m_mdiArea->setObjectName(QStringLiteral("mdiArea"));
    m_mdiArea->setBackground(QColor(0x8e, 0xa9, 0xcf));
    m_splitter->addWidget(m_mdiArea);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({LeftPanelWidth, DesignedClientWidth - LeftPanelWidth - SizeBarWidth});
    column->addWidget(m_splitter, 1);
    setCentralWidget(central);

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
    connect(pnlleft, &WordListPanel::letterTextChanged, this, &Tfrmmain::letters1Change);
    connect(pnlleft, &WordListPanel::levelBoxChecked, this, [this](int color) { guarded([&] { FilterByLevel(color); }); });
    connect(pnlleft, &WordListPanel::levelCommand, this,
            [this](const QVariant& color) { guarded([&] { SetCurrentLevel(color); }); });
    connect(pnlleft, &WordListPanel::exportRequested, this, [this] { guarded([this] { RzToolbarButton1Click(); }); });
    connect(pnlleft, &WordListPanel::wordClicked, this, &Tfrmmain::NextDBGrid1CellClick);
}

QMenu* Tfrmmain::levelMenu() const { return pnlleft->levelMenu(); }

Tfrmmain::~Tfrmmain() {
    // The pages must go before the web profile they live in.
    delete m_frmfirstWindow;
    m_frmfirstWindow = nullptr;
    frmfirst = nullptr;
    // The list reads the query; let both go before the stores close.
    delete pnlleft;
    delete qrytemp;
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
    // The skin switch, the online update and the About message arrive with the main window commands.
    addItem("N3", QStringLiteral("界面切换"))->setEnabled(false);
    addItem("N6", QStringLiteral("在线更新"))->setEnabled(false);
    bsSkinMainMenu1->addSeparator()->setObjectName(QStringLiteral("N7"));
    addItem("N9", QStringLiteral("关于"))->setEnabled(false);
    QAction* exitItem = addItem("N2", QStringLiteral("退出系统"));
    connect(exitItem, &QAction::triggered, this, &QWidget::close);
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
    // Ends the application at once, without asking any window.
    connect(bsSkinSpeedButton1, &QToolButton::clicked, qApp, [] { QCoreApplication::exit(0); });
    bsSkinToolBar1->addWidget(bsSkinSpeedButton1);
    addToolBar(Qt::TopToolBarArea, bsSkinToolBar1);
}

void Tfrmmain::FormCreate() {
    setWindowTitle(QString::fromUtf16(ApplicationTitle));
    // One guard: the first failure skips the rest and the window opens with what was reached.
    try {
        openStores();
        pnlleft->navPanel()->setCaption(FSoftShortName + QStringLiteral("词汇列表"));
        FCurrentSql = {qrytemp->statementText(), {}};
        updateCountText();
        FBannerVisible = false;
        if (!WebConnect1->IsConnected())
            return;
        if (m_deps.announcementStep)
            m_deps.announcementStep(*this);
    } catch (const std::exception&) {
        m_deps.messages->show(startupErrorMessage(), this);
    }
}

void Tfrmmain::openStores() {
    const QString folder = withTrailingSeparator(m_deps.programFolder);
    ABSDatabase1 = openStore(folder + QStringLiteral("wd.cfg"));
    qrytemp->setDatabase(ABSDatabase1.get());
    qrytemp->open();

    ABSDatabase2 = openStore(folder + QStringLiteral("xs.cfg"), m_deps.settingsPassword);
    qrycss.open(*ABSDatabase2);
    qrycfg.open(*ABSDatabase2);
    FPageTemplate = qrycss.text(QStringLiteral("css"));
    FSoftName = qrycfg.text(QStringLiteral("softname"));
    FSoftShortName = qrycfg.text(QStringLiteral("softshortname"));
    FSoftVersion = qrycfg.text(QStringLiteral("version"));
    FFirstPageUrl = qrycfg.text(QStringLiteral("firstpageurl"));
}

void Tfrmmain::updateCountText() { pnlleft->setCountText(qrytemp->rowCount()); }

void Tfrmmain::guarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const StoreError& error) {
        m_deps.messages->show({QString::fromUtf16(ApplicationTitle), error.message(), QMessageBox::Critical}, this);
    } catch (const std::exception& error) {
        m_deps.messages->show({QString::fromUtf16(ApplicationTitle), QString::fromLocal8Bit(error.what()),
                               QMessageBox::Critical},
                              this);
    }
}

void Tfrmmain::letters1Change(const QString& text) {
    guarded([&] { LoadWordList(text); });
}

void Tfrmmain::LoadWordList(const QString& letter) {
    qrytemp->close();
    FCurrentSql = letterStatement(letter);
    qrytemp->setStatement(FCurrentSql.text, FCurrentSql.parameters);
    qrytemp->open();
    updateCountText();
}

void Tfrmmain::FilterByLevel(int color) {
    qrytemp->close();
    const WordStatement filtered = levelStatement(FCurrentSql, color);
    qrytemp->setStatement(filtered.text, filtered.parameters);
    qrytemp->open();
    updateCountText();
}

void Tfrmmain::SetCurrentLevel(const QVariant& color) {
    // An empty list has no current row: nothing to change, and no row is added.
    if (qrytemp->isOpen() && qrytemp->rowCount() == 0)
        return;
    qrytemp->edit();
    try {
        qrytemp->assign(QStringLiteral("color"), color);
        qrytemp->post();
    } catch (...) {
        qrytemp->cancel();
        throw;
    }
}

void Tfrmmain::RzToolbarButton1Click() {
    const auto path = m_deps.saveChooser->choose(this);
    if (!path)
        return;
    const ExportResult result = exportWordList(*qrytemp, *path);
    if (result.lastRow >= 0)
        qrytemp->setCurrentRow(result.lastRow);
    if (!result.ok)
        throw StoreError(result.error);
}

QMdiSubWindow* Tfrmmain::definitionWindow() const { return m_frmfirstWindow; }

void Tfrmmain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    FormShow();
}

void Tfrmmain::FormShow() {
    // Only the first show makes the definition page; later shows change nothing.
    if (frmfirst)
        return;
    if (!m_web)
        m_web = m_deps.web ? m_deps.web : std::make_shared<pages::WebEnvironment>(m_deps.programFolder);
    pages::DefinitionPageSettings settings;
    settings.softName = FSoftName;
    settings.softVersion = FSoftVersion;
    settings.firstPageUrl = FFirstPageUrl;
    settings.lookupRoot = m_deps.lookupRoot.isEmpty() ? pages::lookupRoot() : m_deps.lookupRoot;
    settings.connection = m_deps.connection;
    m_frmfirstWindow = new pages::PermanentSubWindow;
    frmfirst = new pages::Tfrmfirst(*m_web, settings, m_frmfirstWindow);
    m_frmfirstWindow->setWidget(frmfirst);
    m_frmfirstWindow->setAttribute(Qt::WA_DeleteOnClose, false);
    m_mdiArea->addSubWindow(m_frmfirstWindow);
    guarded([this] { frmfirst->FormShow(); });
    m_frmfirstWindow->showMaximized();
    m_mdiArea->setActiveSubWindow(m_frmfirstWindow);
    resize(1024, 768);
}

void Tfrmmain::NextDBGrid1CellClick() {
    try {
        const FieldValue gloss = qrytemp->value(QStringLiteral("details"));
        if (!gloss.value.isNull() && gloss.value.toString().isEmpty())
            return;
        // Reading both first makes a null fail before anything changes.
        qrytemp->text(QStringLiteral("details"));
        const QString webDetails = qrytemp->text(QStringLiteral("webdetails"));
        const QString folder = QDir::toNativeSeparators(withTrailingSeparator(m_deps.programFolder));
        const QString page = pages::BuildWordPage(FPageTemplate, webDetails, folder);
        if (!frmfirst)
            throw StoreError(QStringLiteral("The definition page is not open"));
        frmfirst->w1()->LoadHtml(page.toUtf8());
        frmfirst->RzGroupBox1()->setTitle(pages::BuildGlossCaption(qrytemp->text(QStringLiteral("word")), FSoftShortName));
        QString memo = qrytemp->text(QStringLiteral("details"));
        memo.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        frmfirst->details()->setPlainText(QLatin1Char('\n') + memo);
        m_mdiArea->setActiveSubWindow(m_frmfirstWindow);
        m_frmfirstWindow->raise();
    } catch (const std::exception&) {
        m_deps.messages->show({QString::fromUtf16(ApplicationTitle), QStringLiteral("请重新执行操作"), QMessageBox::NoIcon},
                              this);
    }
}

void Tfrmmain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    FormResize();
}

void Tfrmmain::FormResize() { pnlleft->grid()->viewport()->update(); }

void Tfrmmain::WMRestoreApp() {
    if (isMinimized() || isHidden())
        showNormal();
    QWidget* target = QApplication::activeModalWidget();
    if (!target)
        target = this;
    target->raise();
    target->activateWindow();
}

} // namespace kzw
