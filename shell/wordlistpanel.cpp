/*
 * Builds the left-hand column of the program and turns what the learner does there into signals.
 * From top to bottom it stacks a letter box, the word grid, a study bar, an export bar and the
 * level boxes; the constructor puts them together through the build methods. The grid reads the
 * word query through a model the panel owns, and each reset of that model refits the row numbers
 * and selects the first row. Clicks and menu commands leave as signals with a row, a level value
 * or check states, while counts and the hidden state come back in through setters.
 */
#include "shell/wordlistpanel.h"

#include "common/drawnicons.h"
#include "shell/gridaccessibility.h"
#include "shell/griddelegates.h"
#include "shell/navbarpanel.h"
#include "shell/wordgrid.h"
#include "shell/wordlistmodel.h"
#include "vocabulary/wordlist.h"
#include "vocabulary/wordquery.h"
#include "vocabulary/wordstatements.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace kzw {

namespace {

// Grid lines and the selection of an unfocused grid: $BEC28F as a Windows colour number.
constexpr qint64 GridColour = 12501647;

// The fixed height keeps a bar out of the vertical stretch, so spare height goes to the navigation
// bar, the one widget given a stretch factor in the outer layout.
QWidget* fixedHeightPanel(const QString& name, int height, QWidget* parent) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(name);
    panel->setFixedHeight(height);
    return panel;
}

// A one-pixel outline drawn at 1 with size 11 covers pixels 1 to 12, which leaves a transparent
// pixel on each side of the 14.
QIcon swatchIcon(int color) {
    QPixmap picture(14, 14);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(QColor(0x80, 0x80, 0x80));
    painter.setBrush(windowsColor(color));
    painter.drawRect(1, 1, 11, 11);
    return QIcon(picture);
}

} // namespace

WordListPanel::WordListPanel(WordQuery& query, QWidget* parent)
    : QWidget(parent)
    , m_query(query) {
    setObjectName(QStringLiteral("pnlleft"));
    setMinimumWidth(120);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* navBar = new QWidget(this);
    navBar->setObjectName(QStringLiteral("AdvNavBar1"));
    auto* navLayout = new QVBoxLayout(navBar);
    navLayout->setContentsMargins(0, 0, 0, 0);
    AdvNavBarPanel1 = new NavBarPanel(QStringLiteral("六级词汇列表"), navBar);
    AdvNavBarPanel1->setObjectName(QStringLiteral("AdvNavBarPanel1"));
    navLayout->addWidget(AdvNavBarPanel1);
    outer->addWidget(navBar, 1);

    letters1 = new QComboBox(AdvNavBarPanel1);
    letters1->setObjectName(QStringLiteral("letters1"));
    // Comes before the completer is used below: a box that is not editable has none, and
    // completer() would return null.
    letters1->setEditable(true);
    // Text that matches no item stays in the edit field; pressing Enter does not add it to the
    // list.
    letters1->setInsertPolicy(QComboBox::NoInsert);
    letters1->setFixedHeight(20);
    letters1->setMaxVisibleItems(8);
    letters1->addItem(QString::fromUtf16(AllWordsItem));
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        letters1->addItem(QString(QLatin1Char(letter)));
    letters1->setCurrentIndex(0);
    letters1->completer()->setCompletionMode(QCompleter::InlineCompletion);
    letters1->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    // Connected only after the box is filled and set to its first item, so building the panel
    // reports no letter change.
    connect(letters1, &QComboBox::editTextChanged, this, &WordListPanel::onLetterTextChanged);
    AdvNavBarPanel1->contentLayout()->addWidget(letters1);

    buildGrid();
    AdvNavBarPanel1->contentLayout()->addWidget(NextDBGrid1, 1);
    m_hiddenNote = new QLabel(QStringLiteral("默写进行中，单词列表暂时隐藏。"), AdvNavBarPanel1);
    m_hiddenNote->setObjectName(QStringLiteral("lblwordshidden"));
    m_hiddenNote->setAlignment(Qt::AlignCenter);
    m_hiddenNote->setWordWrap(true);
    m_hiddenNote->hide();
    // Has the grid's stretch factor: setWordsHidden shows one of the two at a time and a hidden
    // widget takes no room, so the note fills the grid's place.
    AdvNavBarPanel1->contentLayout()->addWidget(m_hiddenNote, 1);
    outer->addWidget(buildStudyBar());
    outer->addWidget(buildExportBar());
    outer->addWidget(buildLevelBoxes());
}

// As a member, the model is destroyed before the QWidget base deletes its child widgets, the grid
// among them, so the grid has to let go of it here.
WordListPanel::~WordListPanel() {
    // The model reads the query, which may go first: it goes with the panel, not after it.
    NextDBGrid1->setModel(nullptr);
}

void WordListPanel::buildGrid() {
    installGridAccessibility(); // before the grid, so a screen reader meets it with its footer
    NextDBGrid1 = new WordGrid(AdvNavBarPanel1);
    NextDBGrid1->setObjectName(QStringLiteral("NextDBGrid1"));
    m_model = std::make_unique<WordListModel>(m_query);
    // The header has sections only once a model supplies columns, so this precedes every call
    // below that sizes or hides one.
    NextDBGrid1->setModel(m_model.get());
    NextDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    NextDBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    NextDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    NextDBGrid1->verticalHeader()->hide();
    NextDBGrid1->verticalHeader()->setDefaultSectionSize(20);
    NextDBGrid1->setShowGrid(true);
    NextDBGrid1->setWordWrap(false);
    QHeaderView* header = NextDBGrid1->horizontalHeader();
    header->setHighlightSections(false);
    // Fixed stops the learner from dragging this column's edge; resizeSection still works, and
    // fitRowNumbers relies on that.
    header->setSectionResizeMode(WordListModel::RowNumberColumn, QHeaderView::Fixed);
    header->resizeSection(WordListModel::RowNumberColumn, 32);
    header->resizeSection(WordListModel::SwatchColumn, 19);
    header->resizeSection(WordListModel::CheckboxColumn, 20);
    header->resizeSection(WordListModel::WordColumn, 160);
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(16);
    // Hidden in the view only: the model keeps the column, so the numbers of the columns after it
    // stay valid.
    NextDBGrid1->setColumnHidden(WordListModel::CheckboxColumn, true);
    NextDBGrid1->setColumnDelegate(WordListModel::SwatchColumn, new SwatchDelegate(NextDBGrid1));
    NextDBGrid1->setColumnDelegate(WordListModel::WordColumn, new ElidedTipDelegate(NextDBGrid1));
    // The row number and the swatch stay in place when the grid scrolls sideways.
    NextDBGrid1->setFixedColumnCount(2);
    // Windows colour numbers keep red in the lowest byte: 0xBEC28F is red 8F, green C2, blue BE,
    // which the style sheet gets as #8fc2be.
    const QColor gridColour = windowsColor(GridColour);
    NextDBGrid1->setStyleSheet(QStringLiteral("QTableView { gridline-color: %1; }").arg(gridColour.name()));
    // Only the inactive group changes, so a focused grid keeps its usual highlight. WordGrid
    // paints with this group whenever it lacks the focus, even in an active window.
    QPalette palette = NextDBGrid1->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight, gridColour);
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText, QColor(Qt::black));
    NextDBGrid1->setPalette(palette);
    NextDBGrid1->setFooterCaption(WordListModel::RowNumberColumn, QStringLiteral("合计"));
    // Slots run in the order they were connected: the grid's own reset handler from setModel, then
    // this one, then the one that selects the first row. That last one must follow the grid's
    // reset, which drops the current index.
    connect(m_model.get(), &QAbstractItemModel::modelReset, this, &WordListPanel::fitRowNumbers);
    // Covers a query that already has rows, for which no reset may follow.
    fitRowNumbers();
    buildLevelMenu();

    // The grid's current row is the list's only one: a list run afresh starts on its first row, and
    // only the learner moves it from there.
    connect(m_model.get(), &QAbstractItemModel::modelReset, this, [this] {
        // An empty list has no row to select; the current index then stays invalid and
        // currentRow() gives -1.
        if (m_model->rowCount() > 0)
            NextDBGrid1->setCurrentIndex(m_model->index(0, WordListModel::WordColumn));
    });
    // A cell click is the release of the left button over the cell the press selected.
    connect(NextDBGrid1, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            emit wordClicked(index.row());
    });
}

// Masking reports changed data, not a model reset, so the current row and the column widths
// survive hiding and showing the list.
void WordListPanel::setWordsHidden(bool hidden) {
    m_model->setWordsMasked(hidden); // a hidden grid is still walked by screen readers
    NextDBGrid1->setVisible(!hidden);
    m_hiddenNote->setVisible(hidden);
}

// Widens the row number column when the list needs more digits and never narrows it: after 12000
// rows, a list of 40 keeps the five-digit width.
void WordListPanel::fitRowNumbers() {
    const int largest = std::max(m_model->rowCount(), 1);
    // Only the number of digits counts, since widthForText takes each at the widest digit: 5523
    // rows are measured as "0000". An empty list is measured as one digit.
    const int needed = NextDBGrid1->widthForText(QString(QString::number(largest).size(), QLatin1Char('0')));
    QHeaderView* header = NextDBGrid1->horizontalHeader();
    if (needed > header->sectionSize(WordListModel::RowNumberColumn))
        header->resizeSection(WordListModel::RowNumberColumn, needed);
}

void WordListPanel::buildLevelMenu() {
    bsSkinPopupMenu1 = new QMenu(NextDBGrid1);
    bsSkinPopupMenu1->setObjectName(QStringLiteral("bsSkinPopupMenu1"));
    auto addCommand = [this](const char* name, const QString& caption, const QIcon& icon,
                             const QVariant& value) {
        QAction* action = bsSkinPopupMenu1->addAction(icon, caption);
        action->setObjectName(QLatin1String(name));
        // The value is captured by copy because the action outlives this function. The row is read
        // when the command is triggered, and is -1 if no row is current.
        connect(action, &QAction::triggered, this,
                [this, value] { emit levelCommand(currentRow(), value); });
    };
    static constexpr const char* commandNames[] = {"z1", "MenuItem3", "MenuItem4"};
    // Level numbers start at 1 and index commandNames less one: level 1 is "z1", level 3
    // "MenuItem4". A further level needs a further name there.
    for (const LevelInfo& info : levels()) {
        addCommand(commandNames[info.number - 1], QString::fromUtf16(info.command), swatchIcon(info.color),
                   info.color);
    }
    bsSkinPopupMenu1->addSeparator()->setObjectName(QStringLiteral("N4"));
    // Sends an invalid QVariant, which is not the same as colour 0, as the value for no level.
    addCommand("N5", QStringLiteral("解除重点记忆"), resetIcon(), QVariant());
    bsSkinPopupMenu1->addSeparator()->setObjectName(QStringLiteral("N8"));
    m_addToOwnBook = bsSkinPopupMenu1->addAction(QStringLiteral("加入生词本"));
    m_addToOwnBook->setObjectName(QStringLiteral("actaddtoown"));
    connect(m_addToOwnBook, &QAction::triggered, this, [this] { emit ownBookCommand(currentRow(), true); });
    m_removeFromOwnBook = bsSkinPopupMenu1->addAction(QStringLiteral("从生词本删除"));
    m_removeFromOwnBook->setObjectName(QStringLiteral("actremovefromown"));
    connect(m_removeFromOwnBook, &QAction::triggered, this, [this] { emit ownBookCommand(currentRow(), false); });

    // The press of the right button has already made the row under the pointer current.
    NextDBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports this position in its viewport's coordinates, so the viewport, not the
    // grid, maps it to the screen.
    connect(NextDBGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        bsSkinPopupMenu1->popup(NextDBGrid1->viewport()->mapToGlobal(position));
    });
}

int WordListPanel::currentRow() const {
    return NextDBGrid1->currentIndex().row();
}

// Making the group exclusive again checks nothing, so all boxes stay clear until the next choice.
// The box that was checked before can then report again; clicking one that is still checked
// toggles nothing.
void WordListPanel::clearLevelBoxes() {
    // An exclusive group keeps one box checked; it lets go only while not exclusive.
    const QSignalBlocker quiet(m_levelGroup);
    m_levelGroup->setExclusive(false);
    for (QAbstractButton* box : m_levelGroup->buttons())
        box->setChecked(false);
    m_levelGroup->setExclusive(true);
}

bool WordListPanel::shuffleChecked() const {
    return m_shuffle->isChecked();
}

bool WordListPanel::dictationChecked() const {
    return m_dictation->isChecked();
}

// For 12 the button reads "今日 12", while a screen reader gets the full phrase. Until the first
// call the button shows its caption without a number.
void WordListPanel::setTodayCount(int count) {
    m_today->setText(QStringLiteral("今日 %1").arg(count));
    m_today->setAccessibleName(QStringLiteral("今日复习，%1 个单词").arg(count));
}

QWidget* WordListPanel::buildStudyBar() {
    QWidget* bar = fixedHeightPanel(QStringLiteral("pnlstudy"), 21, this);
    auto* layout = new QHBoxLayout(bar);
    // One pixel above and one below, with the 19-pixel buttons, add up to the bar's 21.
    layout->setContentsMargins(2, 1, 2, 1);
    m_review = new QToolButton(bar);
    m_review->setObjectName(QStringLiteral("btnreview"));
    m_review->setText(QStringLiteral("复习"));
    m_review->setToolTip(QStringLiteral("复习当前列表中的词汇"));
    m_review->setIcon(playIcon());
    m_review->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_review->setAutoRaise(true);
    m_review->setFixedHeight(19);
    m_today = new QToolButton(bar);
    m_today->setObjectName(QStringLiteral("btntoday"));
    m_today->setText(QStringLiteral("今日"));
    m_today->setToolTip(QStringLiteral("今日复习：到期的单词，再加上今天的新词"));
    m_today->setAutoRaise(true);
    m_today->setFixedHeight(19);
    m_shuffle = new QCheckBox(QStringLiteral("乱序"), bar);
    m_shuffle->setObjectName(QStringLiteral("chkshuffle"));
    m_shuffle->setToolTip(QStringLiteral("按随机顺序复习"));
    m_dictation = new QCheckBox(QStringLiteral("默写"), bar);
    m_dictation->setObjectName(QStringLiteral("chkdictation"));
    m_dictation->setToolTip(QStringLiteral("看释义、听发音，写出单词"));
    connect(m_review, &QToolButton::clicked, this,
            [this] { emit reviewRequested(m_shuffle->isChecked(), m_dictation->isChecked()); });
    // Carries the dictation state alone; a receiver that also wants the shuffle state has to ask
    // shuffleChecked().
    connect(m_today, &QToolButton::clicked, this, [this] { emit todayRequested(m_dictation->isChecked()); });
    layout->addWidget(m_review);
    layout->addWidget(m_today);
    layout->addWidget(m_shuffle);
    layout->addWidget(m_dictation);
    layout->addStretch(1);
    return bar;
}

QWidget* WordListPanel::buildExportBar() {
    QWidget* bar = fixedHeightPanel(QStringLiteral("RzPanel2"), 21, this);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(2, 1, 2, 1);
    // Placed before the button, the stretch pushes it to the right edge; in the study bar it comes
    // last and keeps the buttons left.
    layout->addStretch(1);
    RzToolbarButton1 = new QToolButton(bar);
    RzToolbarButton1->setObjectName(QStringLiteral("RzToolbarButton1"));
    RzToolbarButton1->setText(QStringLiteral("导出词汇"));
    RzToolbarButton1->setIcon(saveIcon());
    RzToolbarButton1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    RzToolbarButton1->setAutoRaise(true);
    RzToolbarButton1->setFixedSize(87, 19);
    connect(RzToolbarButton1, &QToolButton::clicked, this, &WordListPanel::exportRequested);
    layout->addWidget(RzToolbarButton1);
    return bar;
}

QWidget* WordListPanel::buildLevelBoxes() {
    QWidget* panel = fixedHeightPanel(QStringLiteral("RzPanel1"), 66, this);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(6, 2, 6, 2);
    grid->setVerticalSpacing(0);
    m_levelGroup = new QButtonGroup(this);
    m_levelGroup->setExclusive(true);
    QList<std::pair<QString, int>> boxes;
    for (const LevelInfo& info : levels())
        boxes.append({QString::fromUtf16(info.caption), info.color});
    boxes.append({QStringLiteral("全部重点记忆"), level::Any});
    boxes.append({QStringLiteral("错题本"), level::Missed});
    for (int i = 0; i < boxes.size(); ++i) {
        auto* box = new QRadioButton(boxes.at(i).first, panel);
        box->setObjectName(QStringLiteral("bsSkinCheckRadioBox%1").arg(i + 1));
        // Ids must differ and must not be -1, for which QButtonGroup would pick an id of its own.
        m_levelGroup->addButton(box, boxes.at(i).second);
        // Fills two columns row by row: the fourth box (i = 3) lands in row 1, column 1, the fifth
        // in row 2, column 0.
        grid->addWidget(box, i / 2, i % 2);
    }
    // A box reports only when it becomes checked; the ids are the level values.
    connect(m_levelGroup, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        // Moving to another box toggles two, the old one off and the new one on; this test lets
        // just one signal out.
        if (checked)
            emit levelBoxChecked(id);
    });
    return panel;
}

void WordListPanel::onLetterTextChanged(const QString& text) {
    // Typed text that names an item in another letter case completes to that item.
    const int item = letters1->findText(text, Qt::MatchFixedString);
    // Typing "b" finds "B", and setEditText re-enters this method with "B", which now equals the
    // item and is emitted. The return keeps the outer call from sending "b" after it. Text that
    // matches no item goes out as typed.
    if (item >= 0 && letters1->itemText(item) != text) {
        letters1->setEditText(letters1->itemText(item)); // changes the text again
        return;
    }
    emit letterTextChanged(text);
}

// No model signal is connected to this in the panel, so the caller has to pass the new count after
// each change of the list.
void WordListPanel::setCountText(int rows) {
    NextDBGrid1->setFooterCaption(WordListModel::WordColumn, countText(rows));
}

} // namespace kzw
