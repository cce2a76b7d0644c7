#include "shell/wordlistmodel.h"

#include "vocabulary/wordquery.h"

#include <exception>

namespace kzw {

namespace {

// A screenful many times over; dropped whole when full, since refilling it is cheap.
constexpr int CacheLimit = 2048;
constexpr int BlockRows = 64;

QString checkboxText(const QVariant& value) {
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
        m_cache.clear();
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

int WordListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

void WordListModel::forgetRow(int row) { m_cache.remove(row); }

const WordListModel::ShownRow& WordListModel::shownRow(int row) const {
    auto found = m_cache.constFind(row);
    if (found != m_cache.constEnd())
        return *found;
    if (m_cache.size() >= CacheLimit)
        m_cache.clear();
    // Read the whole block around the row: the grid asks for its neighbours next.
    const int first = row - row % BlockRows;
    try {
        QStringList columns;
        for (const auto* name : {"color", "checkbox", "word"}) {
            if (m_query.hasColumn(QLatin1String(name)))
                columns << QLatin1String(name);
        }
        const auto block = m_query.valuesOfRows(first, BlockRows, columns);
        for (int i = 0; i < int(block.size()); ++i) {
            ShownRow shown;
            for (int c = 0; c < columns.size(); ++c) {
                const QVariant& value = block[size_t(i)][size_t(c)].value;
                if (columns[c] == QLatin1String("color"))
                    shown.color = value;
                else if (columns[c] == QLatin1String("checkbox"))
                    shown.checkbox = checkboxText(value);
                else
                    shown.word = value.toString();
            }
            m_cache.insert(first + i, shown);
        }
    } catch (const std::exception&) {
        // A block that cannot be read shows empty; painting must not fail.
    }
    found = m_cache.constFind(row);
    return found != m_cache.constEnd() ? *found : *m_cache.insert(row, ShownRow{});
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
        return role == LevelColorRole ? shownRow(index.row()).color : QVariant();
    case CheckboxColumn:
        return role == Qt::DisplayRole ? QVariant(shownRow(index.row()).checkbox) : QVariant();
    case WordColumn:
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return shownRow(index.row()).word;
        return {};
    default:
        return {};
    }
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
