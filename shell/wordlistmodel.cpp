#include "shell/wordlistmodel.h"

#include "common/text.h"
#include "vocabulary/levels.h"
#include "vocabulary/wordquery.h"

#include <algorithm>
#include <exception>

namespace kzw {

namespace {

constexpr int BlockRows = 256;
// 8 blocks of 256 rows: a screenful many times over.
constexpr size_t CachedBlocks = 8;

// The checkbox column as the grid shows it. Stored as a number nearly always, read as one without a
// QVariant; otherwise "true" in any case, or a text that reads as a number other than 0.
QString checkboxText(const WordQuery::BlockRow& row, int column) {
    if (const std::optional<qint64> number = row.integer(column))
        return *number != 0 ? QStringLiteral("True") : QStringLiteral("False");
    const QVariant value = row.value(column);
    if (value.isNull())
        return QString();
    const QString text = value.toString();
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || value.toLongLong() != 0)
        return QStringLiteral("True");
    return QStringLiteral("False");
}

} // namespace

WordListModel::WordListModel(WordQuery& query, QObject* parent)
    : QAbstractTableModel(parent)
    , m_query(query) {
    connect(&query, &WordQuery::resultAboutToChange, this, [this] {
        beginResetModel();
        m_blocks.clear();
    });
    connect(&query, &WordQuery::resultChanged, this, [this] { endResetModel(); });
    connect(&query, &WordQuery::rowChanged, this, [this](int row) {
        forgetRow(row);
        emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
    });
}

int WordListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !m_query.isOpen() ? 0 : m_query.rowCount();
}

int WordListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

void WordListModel::forgetRow(int row) {
    const int first = row - row % BlockRows;
    std::erase_if(m_blocks, [first](const Block& block) { return block.first == first; });
}

const WordListModel::Block& WordListModel::blockOf(int row) const {
    const int first = row - row % BlockRows;
    for (auto it = m_blocks.begin(); it != m_blocks.end(); ++it) {
        if (it->first != first)
            continue;
        if (it == m_blocks.begin())
            return *it;
        Block used = std::move(*it); // the newest goes in front
        m_blocks.erase(it);
        m_blocks.push_front(std::move(used));
        return m_blocks.front();
    }
    // The least recently used block makes room, and its rows are refilled in place: their words'
    // buffers are reused rather than freed and allocated again for every row.
    Block block;
    if (m_blocks.size() >= CachedBlocks) {
        block = std::move(m_blocks.back());
        m_blocks.pop_back();
    }
    block.first = first;
    try {
        // Each shown field's position in the columns read, or -1 when the list lacks it.
        QStringList columns;
        const auto columnOf = [&](const QString& name) {
            if (!m_query.hasColumn(name))
                return -1;
            columns << name;
            return int(columns.size()) - 1;
        };
        const int color = columnOf(QStringLiteral("color"));
        const int checkbox = columnOf(QStringLiteral("checkbox"));
        const int word = columnOf(QStringLiteral("word"));
        block.rows.resize(size_t(std::clamp(m_query.rowCount() - first, 0, BlockRows)));
        m_query.visitBlock(first, BlockRows, columns, [&](int offset, const WordQuery::BlockRow& row) {
            ShownRow& shown = block.rows[size_t(offset)];
            shown.color = color < 0 ? QVariant() : row.value(color);
            shown.checkbox = checkbox < 0 ? QString() : checkboxText(row, checkbox);
            if (word < 0)
                shown.word.clear();
            else
                assignUtf8(shown.word, row.utf8(word));
        });
    } catch (const std::exception&) {
        // A block that cannot be read shows empty; painting must not fail.
        block.rows.clear();
    }
    m_blocks.push_front(std::move(block));
    return m_blocks.front();
}

const WordListModel::ShownRow& WordListModel::shownRow(int row) const {
    static const ShownRow empty;
    const Block& block = blockOf(row);
    const size_t offset = size_t(row - block.first);
    return offset < block.rows.size() ? block.rows[offset] : empty;
}

QVariant WordListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    switch (index.column()) {
    case RowNumberColumn:
        if (role == Qt::DisplayRole)
            return index.row() + 1;
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case SwatchColumn:
        if (role == LevelColorRole)
            return shownRow(index.row()).color;
        // Screen readers read the level the swatch paints.
        if (role == Qt::AccessibleTextRole)
            return levelCaption(shownRow(index.row()).color);
        return {};
    case CheckboxColumn:
        return role == Qt::DisplayRole ? QVariant(shownRow(index.row()).checkbox) : QVariant();
    case WordColumn:
        if ((role == Qt::DisplayRole || role == Qt::ToolTipRole) && !m_masked)
            return shownRow(index.row()).word;
        return {};
    default:
        return {};
    }
}

void WordListModel::setWordsMasked(bool masked) {
    if (masked == m_masked)
        return;
    m_masked = masked;
    if (rowCount() > 0)
        emit dataChanged(index(0, WordColumn), index(rowCount() - 1, WordColumn));
}

QVariant WordListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case RowNumberColumn:
        return QStringLiteral("序号");
    case WordColumn:
        return QStringLiteral("单词");
    default:
        return QString(); // the swatch and checkbox headers carry pictures only
    }
}

} // namespace kzw
