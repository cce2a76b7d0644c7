/*
 * Shows a table whose first columns stay in place while the others scroll sideways, with a row of
 * captions under the rows. The fixed columns are a second view laid over the grid's left edge,
 * sharing its model and selection; the grid's own header stays the source of widths and hidden
 * columns, which syncFixedColumns() copies across. The footer is a painted widget that takes its
 * cells from the same header. Clicks on the overlay and the footer come out as the grid's signals.
 */
#include "shell/wordgrid.h"

#include <QAccessible>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionHeader>

namespace kzw {

// Shows the grid's fixed columns over the grid, sharing its model and selection.
class FixedColumnsView final : public QTableView {
public:
    explicit FixedColumnsView(WordGrid* grid)
        : QTableView(grid)
        , m_grid(grid) {}

protected:
    // The overlay hands its focus to the grid, so the grid's focus decides the look here too.
    // Otherwise one selected row could show two different colours.
    void initViewItemOption(QStyleOptionViewItem* option) const override {
        QTableView::initViewItemOption(option);
        if (!m_grid->hasFocus())
            option->state &= ~QStyle::State_Active;
    }

private:
    WordGrid* m_grid;
};

WordGrid::WordGrid(QWidget* parent)
    : QTableView(parent)
    , m_footer(new GridFooter(this))
    , m_fixed(new FixedColumnsView(this)) {
    m_footer->setObjectName(QStringLiteral("NextDBGrid1Footer"));
    m_fixed->setObjectName(QStringLiteral("NextDBGrid1Fixed"));
    // Focus given to the overlay lands on the grid, so keys are handled in one place.
    m_fixed->setFocusProxy(this);
    m_fixed->setFrameShape(QFrame::NoFrame);
    m_fixed->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_fixed->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_fixed->verticalHeader()->hide();
    m_fixed->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_fixed->horizontalHeader()->setHighlightSections(false);
    m_fixed->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_fixed->setSelectionMode(QAbstractItemView::SingleSelection);
    m_fixed->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_fixed->setWordWrap(false);
    // This policy makes the overlay emit the request that is forwarded below.
    m_fixed->setContextMenuPolicy(Qt::CustomContextMenu);
    m_fixed->hide();
    // Clicks and menu requests on the fixed columns are the grid's own.
    connect(m_fixed, &QAbstractItemView::clicked, this, &QAbstractItemView::clicked);
    // The position is relative to the overlay's viewport and goes through global coordinates to
    // become one in the grid's viewport, as listeners of the grid's signal expect.
    connect(m_fixed, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        emit customContextMenuRequested(
            viewport()->mapFromGlobal(m_fixed->viewport()->mapToGlobal(position)));
    });
    // The rows are tied together in both directions, so a wheel turn over either view moves both.
    // This cannot loop, because a scroll bar emits valueChanged only when its value really
    // changes.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, m_fixed->verticalScrollBar(),
            &QScrollBar::setValue);
    connect(m_fixed->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(),
            &QScrollBar::setValue);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int logical) {
        if (logical < m_fixedCount)
            syncFixedColumns();
    });
    connect(m_footer, &GridFooter::clicked, this, &WordGrid::footerClicked);
    // The footer keeps no geometry of its own, so whatever moves or resizes header sections has to
    // repaint it.
    connect(horizontalHeader(), &QHeaderView::sectionResized, m_footer, qOverload<>(&QWidget::update));
    connect(horizontalHeader(), &QHeaderView::sectionMoved, m_footer, qOverload<>(&QWidget::update));
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, m_footer, qOverload<>(&QWidget::update));
}

// The order matters: the base call gives the grid a new selection model, and the overlay must have
// the same model before it can take that selection over. With a null model the overlay ends up
// hidden.
void WordGrid::setModel(QAbstractItemModel* model) {
    QTableView::setModel(model);
    m_fixed->setModel(model);
    if (model)
        m_fixed->setSelectionModel(selectionModel());
    syncFixedColumns();
}

void WordGrid::setFixedColumnCount(int count) {
    m_fixedCount = count;
    syncFixedColumns();
}

QTableView* WordGrid::fixedView() const {
    return m_fixed;
}

// Both views need the delegate, since the overlay paints the fixed columns. Views do not own
// delegates, so the caller keeps it alive.
void WordGrid::setColumnDelegate(int column, QAbstractItemDelegate* delegate) {
    setItemDelegateForColumn(column, delegate);
    m_fixed->setItemDelegateForColumn(column, delegate);
}

// Sums the visible fixed columns and stops at the model's last one if the count is larger. With
// two fixed columns of 40 and 60 pixels and the second hidden, the result is 40.
int WordGrid::fixedWidth() const {
    int width = 0;
    for (int column = 0; column < m_fixedCount && model() && column < model()->columnCount(); ++column) {
        if (!isColumnHidden(column))
            width += columnWidth(column);
    }
    return width;
}

// Counts each digit as wide as the widest one, so a column measured with one number fits any other
// with as many digits. With a widest digit of 8 pixels and a style margin of 2, "120" gives 24 + 2
// * 3 + 1 = 31.
int WordGrid::widthForText(const QString& text) const {
    const QFontMetrics metrics(font());
    int widestDigit = 0;
    for (char digit = '0'; digit <= '9'; ++digit)
        widestDigit = std::max(widestDigit, metrics.horizontalAdvance(QLatin1Char(digit)));
    int width = 0;
    for (const QChar c : text)
        width += c.isDigit() ? widestDigit : metrics.horizontalAdvance(c);
    // A cell's text keeps the style's margin on both sides, and the grid line takes a pixel.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    return width + 2 * margin + 1;
}

void WordGrid::syncFixedColumns() {
    const int columns = model() ? model()->columnCount() : 0;
    for (int column = 0; column < columns; ++column) {
        // The overlay shares the whole model, so the columns that are not fixed have to be hidden
        // in it, along with those hidden in the grid.
        m_fixed->setColumnHidden(column, column >= m_fixedCount || isColumnHidden(column));
        if (column < m_fixedCount)
            m_fixed->setColumnWidth(column, columnWidth(column));
    }
    // Rows of different heights would no longer line up across the two views.
    m_fixed->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    m_fixed->setVisible(m_fixedCount > 0 && columns > 0);
    placeFixedView();
}

// Starts the overlay one header height above the viewport, so that its own header covers the
// grid's: a viewport top of 24 and a header of 24 give a top of 0. The width is capped at the
// viewport's, so wide fixed columns do not run past it.
void WordGrid::placeFixedView() {
    const QRect area = viewport()->geometry();
    const int header = horizontalHeader()->isVisible() ? horizontalHeader()->height() : 0;
    m_fixed->horizontalHeader()->setFixedHeight(header);
    m_fixed->setGeometry(area.left(), area.top() - header, qMin(fixedWidth(), area.width()),
                         area.height() + header);
    // Brings the overlay back to the grid's row after its geometry has changed.
    m_fixed->verticalScrollBar()->setValue(verticalScrollBar()->value());
}

void WordGrid::setFooterCaption(int column, const QString& caption) {
    m_footer->setCaption(column, caption);
}

QString WordGrid::footerCaption(int column) const {
    return m_footer->caption(column);
}

void WordGrid::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    placeFooter();
}

void WordGrid::updateGeometries() {
    // Keep room for the footer between the rows and the horizontal scroll bar.
    const int height = horizontalHeader()->sizeHint().height();
    // The bottom margin is the same header size hint that placeFooter() uses as the footer's
    // height; the two must stay equal or the footer would leave a gap or overlap.
    setViewportMargins(verticalHeader()->isVisible() ? verticalHeader()->width() : 0,
                       horizontalHeader()->isVisible() ? horizontalHeader()->height() : 0, 0, height);
    QTableView::updateGeometries();
    // Both calls read the viewport's geometry, so they follow the base class's layout.
    placeFooter();
    placeFixedView();
}

void WordGrid::initViewItemOption(QStyleOptionViewItem* option) const {
    QTableView::initViewItemOption(option);
    // Without the focus, the selection is drawn in the inactive colours even while the window is
    // active.
    if (!hasFocus())
        option->state &= ~QStyle::State_Active;
}

void WordGrid::focusInEvent(QFocusEvent* event) {
    QTableView::focusInEvent(event);
    // The look of selected cells depends on the focus, so the whole viewport is repainted, not
    // just the current cell.
    viewport()->update();
}

void WordGrid::focusOutEvent(QFocusEvent* event) {
    QTableView::focusOutEvent(event);
    viewport()->update();
}

void WordGrid::placeFooter() {
    const QRect area = viewport()->geometry();
    const int height = horizontalHeader()->sizeHint().height();
    // QRect::bottom() is the last row inside the rectangle: a viewport with top 24 and height 100
    // has bottom 123, so the footer starts at 124.
    m_footer->setGeometry(area.left(), area.bottom() + 1, area.width(), height);
    m_footer->update();
}

GridFooter::GridFooter(WordGrid* table)
    : QWidget(table)
    , m_table(table) {}

void GridFooter::setCaption(int column, const QString& caption) {
    // Fills the gap with empty captions, so columns can be set in any order: setting column 3
    // first makes a list of four.
    while (m_captions.size() <= column)
        m_captions << QString();
    m_captions[column] = caption;
    update();
    // The captions are painted, not child widgets, so assistive tools have to be told of a change.
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

// A scrolling column follows the header's scrolled position. A fixed one is placed by adding up
// the visible widths before it, whatever the scroll position: after a first column of 40 pixels,
// the second stays at x 40.
QRect GridFooter::cellRect(int logical) const {
    const QHeaderView* header = m_table->horizontalHeader();
    if (logical >= m_table->fixedColumnCount())
        return QRect(header->sectionViewportPosition(logical), 0, header->sectionSize(logical), height());
    int x = 0;
    for (int column = 0; column < logical; ++column)
        x += header->isSectionHidden(column) ? 0 : header->sectionSize(column);
    return QRect(x, 0, header->sectionSize(logical), height());
}

// Fixed columns are tried first because scrolled columns can lie beneath them at the same x. Past
// the last section logicalIndexAt() gives -1.
int GridFooter::columnAt(int x) const {
    const QHeaderView* header = m_table->horizontalHeader();
    for (int column = 0; column < m_table->fixedColumnCount() && column < header->count(); ++column) {
        if (!header->isSectionHidden(column) && cellRect(column).contains(x, 0))
            return column;
    }
    return header->logicalIndexAt(x);
}

void GridFooter::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QHeaderView* header = m_table->horizontalHeader();
    QStyleOptionHeader base;
    base.initFrom(this);
    base.orientation = Qt::Horizontal;
    base.rect = rect();
    style()->drawControl(QStyle::CE_HeaderEmptyArea, &base, &painter, this);
    // Scrolling columns first, then the fixed ones over them.
    QList<int> order;
    // Goes by visual position, so columns the user has moved are still taken from left to right.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical) && logical >= m_table->fixedColumnCount())
            order << logical;
    }
    for (int logical = 0; logical < m_table->fixedColumnCount() && logical < header->count(); ++logical) {
        if (!header->isSectionHidden(logical))
            order << logical;
    }
    // Each cell starts from a fresh copy of `base`, so nothing carries over from the cell before.
    for (const int logical : order) {
        QStyleOptionHeader option = base;
        option.section = logical;
        option.rect = cellRect(logical);
        option.text = caption(logical);
        option.textAlignment = Qt::AlignCenter;
        option.position = QStyleOptionHeader::Middle;
        style()->drawControl(QStyle::CE_Header, &option, &painter, this);
    }
}

void GridFooter::mouseReleaseEvent(QMouseEvent* event) {
    // The release must still be inside the footer: dragging off it before letting go cancels the
    // click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        const int column = columnAt(event->position().toPoint().x());
        // The empty area beside the columns yields -1 and emits nothing.
        if (column >= 0)
            emit clicked(column);
    }
    QWidget::mouseReleaseEvent(event);
}

} // namespace kzw
