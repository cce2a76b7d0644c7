#pragma once

#include <QStringList>
#include <QTableView>

namespace kzw {

class GridFooter;
class FixedColumnsView;

// The word grid (`NextDBGrid1`): a table view with a footer row that stays aligned with the columns
// when they are resized or scrolled, and leading columns that stay in place when it scrolls sideways.
class WordGrid final : public QTableView {
    Q_OBJECT
public:
    explicit WordGrid(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    // The first `count` columns stay in place when the grid scrolls sideways.
    void setFixedColumnCount(int count);
    int fixedColumnCount() const { return m_fixedCount; }
    // Width of the fixed columns together.
    int fixedWidth() const;
    // The width a column needs to show `text` whole in a cell (its digits taken at the widest digit).
    int widthForText(const QString& text) const;
    // The view that shows the fixed columns over the grid's own.
    QTableView* fixedView() const;
    // Sets a column's delegate in the grid and in its fixed view alike.
    void setColumnDelegate(int column, QAbstractItemDelegate* delegate);

    void setFooterCaption(int column, const QString& caption);
    QString footerCaption(int column) const;
    GridFooter* footer() const { return m_footer; }

signals:
    void footerClicked(int column);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;
    // Without the focus the grid paints its selection in the inactive colours, even in an active window.
    void initViewItemOption(QStyleOptionViewItem* option) const override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void placeFooter();
    void placeFixedView();
    void syncFixedColumns();

    GridFooter* m_footer;
    FixedColumnsView* m_fixed;
    int m_fixedCount = 0;
};

// The footer row of a WordGrid: one caption per column, drawn in the header's style.
class GridFooter final : public QWidget {
    Q_OBJECT
public:
    explicit GridFooter(WordGrid* table);

    void setCaption(int column, const QString& caption);
    QString caption(int column) const { return m_captions.value(column); }
    int captionCount() const { return int(m_captions.size()); }
    // Where a column's caption lies in the footer.
    QRect captionRect(int column) const { return cellRect(column); }
    // The column under a point of the footer, or -1.
    int columnAt(int x) const;

signals:
    void clicked(int column);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Where a column's footer cell lies, fixed columns included.
    QRect cellRect(int logical) const;

    WordGrid* m_table;
    QStringList m_captions;
};

} // namespace kzw
