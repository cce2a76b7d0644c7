#include "shell/mainwindow.h"

#include "net/webconnect.h"
#include "pages/definitionpage.h"
#include "pages/lookup.h"
#include "pages/webbrowser.h"
#include "pages/webenvironment.h"
#include "pages/wordpage.h"
#include "shell/exportdialog.h"
#include "shell/griddelegates.h"
#include "shell/navbarpanel.h"
#include "shell/usermessages.h"
#include "shell/wordgrid.h"
#include "shell/wordlistmodel.h"
#include "vocabulary/sqlite.h"
#include "vocabulary/store.h"
#include "vocabulary/storeerror.h"
#include "vocabulary/wordexport.h"
#include "vocabulary/wordlist.h"
#include "vocabulary/wordquery.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QGroupBox>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QRadioButton>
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

// A strip of fixed height, as the designed panels are.
QWidget* fixedHeightPanel(const QString& name, int height, QWidget* parent) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(name);
    panel->setFixedHeight(height);
    return panel;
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
    m_splitter->addWidget(buildWordListPanel());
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
    connect(letters1, &QComboBox::editTextChanged, this, &Tfrmmain::letters1Change);
    // A box reports only when it becomes checked; the ids are the level values.
    connect(m_levelGroup, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked)
            guarded([&] { FilterByLevel(id); });
    });
    connect(RzToolbarButton1, &QToolButton::clicked, this, [this] { guarded([this] { RzToolbarButton1Click(); }); });
    // A cell click is the release of the left button over the cell the press selected.
    connect(NextDBGrid1, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            NextDBGrid1CellClick();
    });
}

Tfrmmain::~Tfrmmain() {
    // The pages must go before the web profile they live in.
    delete m_frmfirstWindow;
    m_frmfirstWindow = nullptr;
    frmfirst = nullptr;
    // The model reads the query; let both go before the stores close.
    NextDBGrid1->setModel(nullptr);
    delete m_wordModel;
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

QWidget* Tfrmmain::buildWordListPanel() {
    pnlleft = new QWidget(this);
    pnlleft->setObjectName(QStringLiteral("pnlleft"));
    pnlleft->setMinimumWidth(120);
    auto* outer = new QVBoxLayout(pnlleft);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* navBar = new QWidget(pnlleft);
    navBar->setObjectName(QStringLiteral("AdvNavBar1"));
    auto* navLayout = new QVBoxLayout(navBar);
    navLayout->setContentsMargins(0, 0, 0, 0);
    AdvNavBarPanel1 = new NavBarPanel(QStringLiteral("六级词汇列表"), navBar);
    AdvNavBarPanel1->setObjectName(QStringLiteral("AdvNavBarPanel1"));
    navLayout->addWidget(AdvNavBarPanel1);
    outer->addWidget(navBar, 1);

    letters1 = new QComboBox(AdvNavBarPanel1);
    letters1->setObjectName(QStringLiteral("letters1"));
    letters1->setEditable(true);
    letters1->setInsertPolicy(QComboBox::NoInsert);
    letters1->setFixedHeight(20);
    letters1->setMaxVisibleItems(8);
    letters1->addItem(QStringLiteral("全部词汇"));
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        letters1->addItem(QString(QLatin1Char(letter)));
    letters1->setCurrentIndex(0);
    letters1->completer()->setCompletionMode(QCompleter::InlineCompletion);
    letters1->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    AdvNavBarPanel1->contentLayout()->addWidget(letters1);

    NextDBGrid1 = new WordGrid(AdvNavBarPanel1);
    NextDBGrid1->setObjectName(QStringLiteral("NextDBGrid1"));
    m_wordModel = new WordListModel(*qrytemp, this);
    NextDBGrid1->setModel(m_wordModel);
    NextDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    NextDBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    NextDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    NextDBGrid1->verticalHeader()->hide();
    NextDBGrid1->verticalHeader()->setDefaultSectionSize(20);
    NextDBGrid1->setShowGrid(true);
    NextDBGrid1->setWordWrap(false);
    QHeaderView* header = NextDBGrid1->horizontalHeader();
    header->setHighlightSections(false);
    header->setSectionResizeMode(WordListModel::RowNumberColumn, QHeaderView::Fixed);
    header->resizeSection(WordListModel::RowNumberColumn, 32);
    header->resizeSection(WordListModel::SwatchColumn, 19);
    header->resizeSection(WordListModel::CheckboxColumn, 20);
    header->resizeSection(WordListModel::WordColumn, 160);
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(16);
    NextDBGrid1->setColumnHidden(WordListModel::CheckboxColumn, true);
    NextDBGrid1->setColumnDelegate(WordListModel::SwatchColumn, new SwatchDelegate(NextDBGrid1));
    NextDBGrid1->setColumnDelegate(WordListModel::WordColumn, new ElidedTipDelegate(NextDBGrid1));
    // The row number and the swatch stay in place when the grid scrolls sideways.
    NextDBGrid1->setFixedColumnCount(2);
    // Grid lines and the selection of an unfocused grid in $BEC28F (a Windows colour number).
    const QColor gridColor = windowsColor(12501647);
    NextDBGrid1->setStyleSheet(QStringLiteral("QTableView { gridline-color: %1; }").arg(gridColor.name()));
    QPalette gridPalette = NextDBGrid1->palette();
    gridPalette.setColor(QPalette::Inactive, QPalette::Highlight, gridColor);
    gridPalette.setColor(QPalette::Inactive, QPalette::HighlightedText, QColor(Qt::black));
    NextDBGrid1->setPalette(gridPalette);
    buildLevelMenu();
    NextDBGrid1->setFooterCaption(WordListModel::RowNumberColumn, QStringLiteral("合计"));
    // The current row of the word query follows the grid's selection, and the other way round.
    connect(NextDBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid())
                    qrytemp->setCurrentRow(current.row());
            });
    connect(qrytemp, &WordQuery::currentRowChanged, this, [this](int row) {
        if (row >= 0 && NextDBGrid1->currentIndex().row() != row)
            NextDBGrid1->setCurrentIndex(m_wordModel->index(row, WordListModel::WordColumn));
    });
    AdvNavBarPanel1->contentLayout()->addWidget(NextDBGrid1, 1);

    QWidget* exportBar = fixedHeightPanel(QStringLiteral("RzPanel2"), 21, pnlleft);
    auto* exportLayout = new QHBoxLayout(exportBar);
    exportLayout->setContentsMargins(0, 1, 2, 1);
    exportLayout->addStretch(1);
    RzToolbarButton1 = new QToolButton(exportBar);
    RzToolbarButton1->setObjectName(QStringLiteral("RzToolbarButton1"));
    RzToolbarButton1->setText(QStringLiteral("导出词汇"));
    RzToolbarButton1->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    RzToolbarButton1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    RzToolbarButton1->setAutoRaise(true);
    RzToolbarButton1->setFixedSize(87, 19);
    exportLayout->addWidget(RzToolbarButton1);
    outer->addWidget(exportBar);

    QWidget* levelPanel = fixedHeightPanel(QStringLiteral("RzPanel1"), 48, pnlleft);
    auto* levels = new QGridLayout(levelPanel);
    levels->setContentsMargins(6, 2, 6, 2);
    levels->setVerticalSpacing(0);
    m_levelGroup = new QButtonGroup(this);
    m_levelGroup->setExclusive(true);
    const QList<std::pair<QString, int>> boxes = {{QStringLiteral("一级重点记忆"), level::One},
                                                  {QStringLiteral("二级重点记忆"), level::Two},
                                                  {QStringLiteral("三级重点记忆"), level::Three},
                                                  {QStringLiteral("全部重点记忆"), level::Any}};
    for (int i = 0; i < boxes.size(); ++i) {
        auto* box = new QRadioButton(boxes.at(i).first, levelPanel);
        box->setObjectName(QStringLiteral("bsSkinCheckRadioBox%1").arg(i + 1));
        m_levelGroup->addButton(box, boxes.at(i).second);
        levels->addWidget(box, i / 2, i % 2);
    }
    outer->addWidget(levelPanel);
    return pnlleft;
}

void Tfrmmain::FormCreate() {
    setWindowTitle(QStringLiteral("悦词坊"));
    // One guard: the first failure skips the rest and the window opens with what was reached.
    try {
        openStores();
        AdvNavBarPanel1->setCaption(FSoftShortName + QStringLiteral("词汇列表"));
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

void Tfrmmain::buildLevelMenu() {
    bsSkinPopupMenu1 = new QMenu(NextDBGrid1);
    bsSkinPopupMenu1->setObjectName(QStringLiteral("bsSkinPopupMenu1"));
    auto swatchIcon = [](int color) {
        QPixmap picture(14, 14);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setPen(QColor(0x80, 0x80, 0x80));
        painter.setBrush(windowsColor(color));
        painter.drawRect(1, 1, 11, 11);
        return QIcon(picture);
    };
    auto addCommand = [this](const char* name, const QString& caption, const QIcon& icon, const QVariant& value) {
        QAction* action = bsSkinPopupMenu1->addAction(icon, caption);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, [this, value] { guarded([&] { SetCurrentLevel(value); }); });
    };
    addCommand("z1", QStringLiteral("设置为一级重点"), swatchIcon(level::One), level::One);
    addCommand("MenuItem3", QStringLiteral("设置为二级重点"), swatchIcon(level::Two), level::Two);
    addCommand("MenuItem4", QStringLiteral("设置为三级重点"), swatchIcon(level::Three), level::Three);
    bsSkinPopupMenu1->addSeparator()->setObjectName(QStringLiteral("N4"));
    addCommand("N5", QStringLiteral("解除重点记忆"), style()->standardIcon(QStyle::SP_DialogResetButton), QVariant());

    // The press of the right button has already made the row under the pointer current.
    NextDBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(NextDBGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        bsSkinPopupMenu1->popup(NextDBGrid1->viewport()->mapToGlobal(position));
    });
}

void Tfrmmain::updateCountText() {
    NextDBGrid1->setFooterCaption(WordListModel::WordColumn, countText(qrytemp->rowCount()));
}

void Tfrmmain::guarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const StoreError& error) {
        m_deps.messages->show({QStringLiteral("悦词坊"), error.message(), QMessageBox::Critical}, this);
    } catch (const std::exception& error) {
        m_deps.messages->show({QStringLiteral("悦词坊"), QString::fromLocal8Bit(error.what()), QMessageBox::Critical}, this);
    }
}

void Tfrmmain::letters1Change(const QString& text) {
    // Typed text that names an item in another letter case completes to that item.
    const int item = letters1->findText(text, Qt::MatchFixedString);
    if (item >= 0 && letters1->itemText(item) != text) {
        letters1->setEditText(letters1->itemText(item)); // changes the text again, which loads the list
        return;
    }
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
        m_deps.messages->show({QStringLiteral("悦词坊"), QStringLiteral("请重新执行操作"), QMessageBox::NoIcon}, this);
    }
}

void Tfrmmain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    FormResize();
}

void Tfrmmain::FormResize() { NextDBGrid1->viewport()->update(); }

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
