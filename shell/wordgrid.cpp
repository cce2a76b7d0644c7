#include "shell/wordgrid.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionHeader>

namespace kzw {

WordGrid::WordGrid(QWidget* parent)
    : QTableView(parent)
    , m_footer(new GridFooter(this)) {
    m_footer->setObjectName(QStringLiteral("NextDBGrid1Footer"));
    connect(m_footer, &GridFooter::clicked, this, &WordGrid::footerClicked);
    connect(horizontalHeader(), &QHeaderView::sectionResized, m_footer, qOverload<>(&QWidget::update));
    connect(horizontalHeader(), &QHeaderView::sectionMoved, m_footer, qOverload<>(&QWidget::update));
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, m_footer, qOverload<>(&QWidget::update));
}

void WordGrid::setFooterCaption(int column, const QString& caption) { m_footer->setCaption(column, caption); }

QString WordGrid::footerCaption(int column) const { return m_footer->caption(column); }

void WordGrid::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    placeFooter();
}

void WordGrid::updateGeometries() {
    // Keep room for the footer between the rows and the horizontal scroll bar.
    const int height = horizontalHeader()->sizeHint().height();
    setViewportMargins(verticalHeader()->isVisible() ? verticalHeader()->width() : 0,
                       horizontalHeader()->isVisible() ? horizontalHeader()->height() : 0, 0, height);
    QTableView::updateGeometries();
    placeFooter();
}

void WordGrid::initViewItemOption(QStyleOptionViewItem* option) const {
    QTableView::initViewItemOption(option);
    if (!hasFocus())
        option->state &= ~QStyle::State_Active;
}

void WordGrid::focusInEvent(QFocusEvent* event) {
    QTableView::focusInEvent(event);
    viewport()->update();
}

void WordGrid::focusOutEvent(QFocusEvent* event) {
    QTableView::focusOutEvent(event);
    viewport()->update();
}

void WordGrid::placeFooter() {
    const QRect area = viewport()->geometry();
    const int height = horizontalHeader()->sizeHint().height();
    m_footer->setGeometry(area.left(), area.bottom() + 1, area.width(), height);
    m_footer->update();
}

GridFooter::GridFooter(QTableView* table)
    : QWidget(table)
    , m_table(table) {}

void GridFooter::setCaption(int column, const QString& caption) {
    while (m_captions.size() <= column)
        m_captions << QString();
    m_captions[column] = caption;
    update();
}

int GridFooter::columnAt(int x) const { return m_table->horizontalHeader()->logicalIndexAt(x); }

void GridFooter::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QHeaderView* header = m_table->horizontalHeader();
    QStyleOptionHeader base;
    base.initFrom(this);
    base.orientation = Qt::Horizontal;
    base.rect = rect();
    style()->drawControl(QStyle::CE_HeaderEmptyArea, &base, &painter, this);
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (header->isSectionHidden(logical))
            continue;
        QStyleOptionHeader option = base;
        option.section = logical;
        option.rect = QRect(header->sectionViewportPosition(logical), 0, header->sectionSize(logical), height());
        option.text = caption(logical);
        option.textAlignment = Qt::AlignCenter;
        option.position = QStyleOptionHeader::Middle;
        style()->drawControl(QStyle::CE_Header, &option, &painter, this);
    }
}

void GridFooter::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        const int column = columnAt(event->position().toPoint().x());
        if (column >= 0)
            emit clicked(column);
    }
    QWidget::mouseReleaseEvent(event);
}

} // namespace kzw
