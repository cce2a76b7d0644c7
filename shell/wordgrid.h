#pragma once

#include <QStringList>
#include <QTableView>

namespace kzw {

class GridFooter;

// The word grid (`NextDBGrid1`): a table view with a footer row that stays aligned with the columns
// when they are resized or scrolled.
class WordGrid final : public QTableView {
    Q_OBJECT
public:
    explicit WordGrid(QWidget* parent = nullptr);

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

    GridFooter* m_footer;
};

// The footer row of a WordGrid: one caption per column, drawn in the header's style.
class GridFooter final : public QWidget {
    Q_OBJECT
public:
    explicit GridFooter(QTableView* table);

    void setCaption(int column, const QString& caption);
    QString caption(int column) const { return m_captions.value(column); }
    // The column under a point of the footer, or -1.
    int columnAt(int x) const;

signals:
    void clicked(int column);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QTableView* m_table;
    QStringList m_captions;
};

} // namespace kzw
