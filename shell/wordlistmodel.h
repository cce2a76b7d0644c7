#pragma once

#include <QAbstractTableModel>

#include <deque>
#include <vector>

namespace kzw {

class WordQuery;

// The word grid's model over the live word query. Holds only what the grid shows, for the rows it
// has asked about recently; long columns are never read.
class WordListModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { RowNumberColumn = 0, SwatchColumn = 1, CheckboxColumn = 2, WordColumn = 3, ColumnCount };
    // The row's `color` value (null or a Windows colour number) in the swatch column.
    static constexpr int LevelColorRole = Qt::UserRole + 1;

    explicit WordListModel(WordQuery& query, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // While masked the word column gives no text, to the eye or to a screen reader.
    void setWordsMasked(bool masked);

private:
    struct ShownRow {
        QVariant color;
        QString checkbox;
        QString word;
    };
    // Consecutive rows read together; the grid asks for neighbours next.
    struct Block {
        int first = 0;
        std::vector<ShownRow> rows;
    };
    const ShownRow& shownRow(int row) const;
    const Block& blockOf(int row) const;
    void forgetRow(int row);

    WordQuery& m_query;
    // The most recently used blocks, newest first; a few screens' worth.
    mutable std::deque<Block> m_blocks;
    bool m_masked = false;
};

} // namespace kzw
