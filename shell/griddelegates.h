#pragma once

#include <QColor>
#include <QRect>
#include <QStyledItemDelegate>

namespace kzw {

// A Windows colour number (red in the lowest byte, then green, then blue) as a colour.
QColor windowsColor(qint64 value);

// The level swatch inside a cell: 3 pixels in from the left and right, 2 from the top and bottom.
QRect swatchRect(const QRect& cell);

// Paints the swatch column: the row's background (selection included), then, for a row with a
// level, a rectangle outlined in the grey-text colour and filled with the level's colour.
class SwatchDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

// Shows a cell's full text as a tool tip only when it does not fit the cell.
class ElidedTipDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
    // Whether the text of `index` is wider than the room `option` gives it.
    bool textIsCut(const QStyleOptionViewItem& option, const QModelIndex& index) const;
};

} // namespace kzw
