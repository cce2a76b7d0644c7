/*
 * Describes the word grid and its footer row to screen readers. The factory builds an interface
 * for a grid or a footer; these make the interfaces of their cells on demand, register them with
 * QAccessible and keep the ids. Cells have no QObject of their own, so their parent has to delete
 * them, in its destructor or, for the grid, also when the model changes. Columns are counted in
 * two ways: the model column finds data and geometry, while the shown column, with hidden ones
 * left out, is what clients of the grid see.
 */
#include "shell/gridaccessibility.h"

#include "shell/wordgrid.h"

#include <QAccessibleWidget>
#include <QHeaderView>
#include <QMenu>
#include <QPointer>

#include <vector>

namespace kzw {

namespace {

// One caption of the footer row: static text over its column.
class FooterCellAccessible final : public QAccessibleInterface {
public:
    FooterCellAccessible(GridFooter* footer, int column)
        : m_footer(footer)
        , m_column(column) {}

    // The footer can be destroyed while a client still holds this interface; the QPointer then
    // turns null and the caption reports itself invalid.
    bool isValid() const override { return !m_footer.isNull(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return parent() ? parent()->window() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_footer); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name && m_footer ? m_footer->caption(m_column) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!m_footer)
            return {};
        const QRect cell = m_footer->captionRect(m_column);
        return QRect(m_footer->mapToGlobal(cell.topLeft()), cell.size());
    }
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.readOnly = true;
        state.invisible = !m_footer || !m_footer->isVisible();
        return state;
    }

private:
    QPointer<GridFooter> m_footer;
    int m_column;
};

// The footer row: a row whose children are its non-empty captions, in column order.
class GridFooterAccessible final : public QAccessibleWidget {
public:
    explicit GridFooterAccessible(GridFooter* footer)
        : QAccessibleWidget(footer, QAccessible::Row) {}
    // Deleting an id also deletes the interface behind it, so pointers that child() handed out are
    // dead afterwards.
    ~GridFooterAccessible() override {
        for (const QAccessible::Id id : m_cellIds)
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return int(shownColumns().size()); }
    // The index counts non-empty captions only: with captions in columns 0, 2 and 5, child 1 is
    // column 2. The interface is stored under its column, so a caption keeps its object when
    // another one becomes empty and the indexes shift.
    QAccessibleInterface* child(int index) const override {
        const std::vector<int> columns = shownColumns();
        if (index < 0 || index >= int(columns.size()))
            return nullptr;
        const int column = columns[size_t(index)];
        auto found = m_cellIds.find(column);
        if (found == m_cellIds.end())
            found = m_cellIds.insert(
                column, QAccessible::registerAccessibleInterface(new FooterCellAccessible(footer(), column)));
        return QAccessible::accessibleInterface(*found);
    }
    // Comparing pointers works because child() gives the same object for a column each time.
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (int i = 0; i < childCount(); ++i) {
            if (this->child(i) == child)
                return i;
        }
        return -1;
    }
    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name)
            return QAccessibleWidget::text(t);
        QStringList captions;
        for (const int column : shownColumns())
            captions << footer()->caption(column);
        return captions.join(QLatin1Char(' '));
    }

private:
    GridFooter* footer() const { return static_cast<GridFooter*>(widget()); }
    std::vector<int> shownColumns() const {
        std::vector<int> columns;
        for (int column = 0; column < footer()->captionCount(); ++column) {
            if (!footer()->caption(column).isEmpty())
                columns.push_back(column);
        }
        return columns;
    }

    mutable QHash<int, QAccessible::Id> m_cellIds;
};

// One cell of the word grid (row -1: a column header), over its model index.
class GridCellAccessible final : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    GridCellAccessible(WordGrid* grid, int row, int column, int shownColumn)
        : m_grid(grid)
        , m_row(row)
        , m_column(column)
        , m_shownColumn(shownColumn) {}

    // A header has row -1 and so passes the row test even in an empty model. A cell turns invalid
    // when its row lies past the end or its column is hidden; text(), rect() and isSelected() then
    // give an empty answer instead of asking the model.
    bool isValid() const override {
        return m_grid && m_grid->model() && m_row < m_grid->model()->rowCount() &&
               !m_grid->isColumnHidden(m_column);
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return table() ? table()->window() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return table(); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name || !isValid())
            return QString();
        const QAbstractItemModel* model = m_grid->model();
        if (m_row < 0)
            return model->headerData(m_column, Qt::Horizontal, Qt::DisplayRole).toString();
        const QModelIndex index = model->index(m_row, m_column);
        // A model can supply a spoken text that differs from what is displayed; without one the
        // displayed text is read.
        const QVariant spoken = index.data(Qt::AccessibleTextRole);
        return spoken.isValid() ? spoken.toString() : index.data(Qt::DisplayRole).toString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid())
            return {};
        QRect area;
        if (m_row < 0) {
            const QHeaderView* header = m_grid->horizontalHeader();
            // Section positions are relative to the header's own viewport, so the result is mapped
            // through that and not through the grid's.
            area = QRect(header->sectionViewportPosition(m_column), 0, header->sectionSize(m_column),
                         header->height());
            return QRect(header->viewport()->mapToGlobal(area.topLeft()), area.size());
        }
        area = m_grid->visualRect(m_grid->model()->index(m_row, m_column));
        return QRect(m_grid->viewport()->mapToGlobal(area.topLeft()), area.size());
    }
    QAccessible::Role role() const override {
        return m_row < 0 ? QAccessible::ColumnHeader : QAccessible::Cell;
    }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.readOnly = true;
        state.selectable = m_row >= 0;
        state.selected = isSelected();
        // isValid() is tested first because the rest goes through m_grid and its model, either of
        // which may be null.
        state.invisible = !isValid() || !m_grid->viewport()->rect().intersects(m_grid->visualRect(
                                            m_grid->model()->index(qMax(m_row, 0), m_column)));
        return state;
    }
    // QAccessible asks for extra interfaces this way instead of with a dynamic cast; without it
    // tableCellInterface() would give null and the grid could not work out a cell's index.
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface*>(this)
                                                       : nullptr;
    }

    // QAccessibleTableCellInterface
    bool isSelected() const override {
        return m_row >= 0 && isValid() && m_grid->selectionModel() &&
               m_grid->selectionModel()->isSelected(m_grid->model()->index(m_row, m_column));
    }
    QList<QAccessibleInterface*> columnHeaderCells() const override;
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    // The shown column, not the model column: with model column 1 hidden, model column 2 reports
    // 1.
    int columnIndex() const override { return m_shownColumn; }
    int rowIndex() const override { return m_row; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return QAccessible::queryAccessibleInterface(m_grid); }

private:
    QPointer<WordGrid> m_grid;
    int m_row;
    int m_column;
    int m_shownColumn;
};

// The word grid as a table of the columns it shows: a hidden column is not there for a screen
// reader either. Children: the header row, the cells row by row, then the footer row.
class WordGridAccessible final : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit WordGridAccessible(WordGrid* grid)
        : QAccessibleWidget(grid, QAccessible::Table) {}
    ~WordGridAccessible() override { forgetCells(); }

    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::TableInterface ? static_cast<QAccessibleTableInterface*>(this) : nullptr;
    }

    // The cells, then the footer row: it lies inside the grid, so a client walking down from the
    // window reaches it here or not at all. Then the grid's pop-up menu while it is open: a pop-up is
    // no child of the application's, and a client walking down finds it here.
    int childCount() const override { return cellCount() + 1 + int(openMenus().size()); }
    // Indexes run through the header row, the data rows, the footer and the open menus. With 3
    // shown columns and 10 rows there are 33 cells: child 1 is the header of shown column 1, child
    // 7 is row 7 / 3 - 1 = 1 and column 7 % 3 = 1, child 33 is the footer and child 34 the first
    // open menu.
    QAccessibleInterface* child(int index) const override {
        if (index == cellCount())
            return QAccessible::queryAccessibleInterface(grid()->footer());
        if (index > cellCount()) {
            const QList<QMenu*> menus = openMenus();
            const int menu = index - cellCount() - 1;
            return menu < menus.size() ? QAccessible::queryAccessibleInterface(menus.at(menu)) : nullptr;
        }
        // With no column shown, the division below would be by zero.
        const int columns = columnCount();
        if (columns == 0 || index < 0 || index >= cellCount())
            return nullptr;
        return cell(index / columns - 1, index % columns);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // Grid cells have a null object(), so they match neither the footer nor a menu and go on
        // to the table cell test.
        if (child && child->object() == grid()->footer())
            return cellCount();
        if (const qsizetype menu = child ? openMenus().indexOf(qobject_cast<QMenu*>(child->object())) : -1;
            menu >= 0)
            return cellCount() + 1 + int(menu);
        const QAccessibleTableCellInterface* cell =
            child ? const_cast<QAccessibleInterface*>(child)->tableCellInterface() : nullptr;
        if (!cell)
            return -1;
        const int header = child->role() == QAccessible::ColumnHeader ? 0 : 1;
        // For a data cell this reverses child(): row 1, column 1 of 3 gives (1 + 1) * 3 + 1 = 7.
        return (cell->rowIndex() + header) * columnCount() + cell->columnIndex();
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        // The point comes in screen coordinates, while indexAt() expects those of the viewport. A
        // point over no cell gives an invalid index with column -1, and so null.
        const QPoint point = grid()->viewport()->mapFromGlobal(QPoint(x, y));
        const QModelIndex index = grid()->indexAt(point);
        const int shown = shownColumns().indexOf(index.column());
        return index.isValid() && shown >= 0 ? cell(index.row(), shown) : nullptr;
    }

    // QAccessibleTableInterface
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override {
        // Row -1 is turned away here, as cell() would answer it with a header; the column is
        // checked in cell().
        return row >= 0 && row < rowCount() ? cell(row, column) : nullptr;
    }
    int columnCount() const override { return int(shownColumns().size()); }
    int rowCount() const override { return grid()->model() ? grid()->model()->rowCount() : 0; }
    QString columnDescription(int column) const override {
        QAccessibleInterface* header = cell(-1, column);
        return header ? header->text(QAccessible::Name) : QString();
    }
    QString rowDescription(int) const override { return QString(); }
    int selectedCellCount() const override { return int(selectedCells().size()); }
    // Selected indexes in hidden columns are left out. selectedCellCount() builds this list too,
    // and so registers an interface for each selected cell that is shown.
    QList<QAccessibleInterface*> selectedCells() const override {
        QList<QAccessibleInterface*> cells;
        if (!grid()->selectionModel())
            return cells;
        for (const QModelIndex& index : grid()->selectionModel()->selectedIndexes()) {
            const int shown = shownColumns().indexOf(index.column());
            if (shown >= 0)
                cells << cell(index.row(), shown);
        }
        return cells;
    }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return int(selectedRows().size()); }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override {
        QList<int> rows;
        if (grid()->selectionModel()) {
            // Qt lists a row here only when all its columns are selected, so a single selected
            // cell need not add one.
            for (const QModelIndex& index : grid()->selectionModel()->selectedRows())
                rows << index.row();
        }
        return rows;
    }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override {
        return grid()->selectionModel() && grid()->selectionModel()->isRowSelected(row, QModelIndex());
    }
    bool selectRow(int row) override {
        grid()->selectRow(row);
        return true;
    }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    // Cells are fixed to a row and column number, so after a change a kept one could describe
    // another item. All are dropped, whatever the kind of change, and made again when next asked
    // for; pointers a client got earlier are invalid from here on.
    void modelChange(QAccessibleTableModelChangeEvent*) override { forgetCells(); }

private:
    // The grid's own menus that are open (its context menu).
    QList<QMenu*> openMenus() const {
        QList<QMenu*> open;
        // Hidden menus are left out, so childCount() grows while a menu is open and shrinks when
        // it closes.
        for (QMenu* menu : grid()->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) {
            if (menu->isVisible())
                open << menu;
        }
        return open;
    }

    WordGrid* grid() const { return static_cast<WordGrid*>(widget()); }
    // The header row and the data rows.
    int cellCount() const { return (rowCount() + 1) * columnCount(); }
    // The position in this list is the shown column, the value is the model column. With column 1
    // of 4 hidden the list is 0, 2, 3, so shown column 1 is model column 2. It is built afresh on
    // each call, so hiding a column takes effect at once.
    QList<int> shownColumns() const {
        QList<int> columns;
        const int count = grid()->model() ? grid()->model()->columnCount() : 0;
        for (int column = 0; column < count; ++column) {
            if (!grid()->isColumnHidden(column))
                columns << column;
        }
        return columns;
    }
    QAccessibleInterface* cell(int row, int shownColumn) const {
        const QList<int> columns = shownColumns();
        if (shownColumn < 0 || shownColumn >= columns.size())
            return nullptr;
        // Row and model column share one key: row 2, column 3 gives 2 * 65536 + 3 = 131075. Model
        // columns must stay below 65536, or different cells would get the same key.
        const qint64 key = (qint64(row) << 16) | columns[shownColumn];
        auto found = m_cells.constFind(key);
        if (found == m_cells.constEnd())
            found = m_cells.insert(key, QAccessible::registerAccessibleInterface(new GridCellAccessible(
                                            grid(), row, columns[shownColumn], shownColumn)));
        return QAccessible::accessibleInterface(*found);
    }
    void forgetCells() {
        // Clearing the hash alone would leave the interfaces registered with nobody left who knows
        // their ids.
        for (const QAccessible::Id id : std::as_const(m_cells))
            QAccessible::deleteAccessibleInterface(id);
        m_cells.clear();
    }

    mutable QHash<qint64, QAccessible::Id> m_cells;
};

QList<QAccessibleInterface*> GridCellAccessible::columnHeaderCells() const {
    QAccessibleInterface* grid = table();
    QAccessibleTableInterface* cells = grid ? grid->tableInterface() : nullptr;
    if (!cells || m_row < 0)
        return {};
    // The grid's first children are the headers in shown order, so the shown column is also the
    // child index of its header.
    QAccessibleInterface* header = grid->child(m_shownColumn);
    return header ? QList<QAccessibleInterface*>{header} : QList<QAccessibleInterface*>{};
}

// QAccessible tries the object's class name and then those of its base classes, so null lets it go
// on to the next name or factory. The names must match the meta-object's, namespace included;
// after a renaming the class would silently get the interface of a base class.
QAccessibleInterface* gridFactory(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType())
        return nullptr;
    if (className == QLatin1String("kzw::GridFooter"))
        return new GridFooterAccessible(static_cast<GridFooter*>(object));
    if (className == QLatin1String("kzw::WordGrid"))
        return new WordGridAccessible(static_cast<WordGrid*>(object));
    return nullptr;
}

} // namespace

void installGridAccessibility() {
    static bool installed = false;
    // Later calls do nothing, so callers need not agree on who installs the factory.
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(gridFactory);
}

} // namespace kzw
