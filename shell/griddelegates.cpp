/*
 * Draws the level swatch and decides when a cell needs a tool tip, in two delegates that share no
 * state. Painting runs from the row background to the model's LevelColorRole value, which
 * windowsColor turns into the fill of the box from swatchRect. The tip side measures the text
 * against the cell through textIsCut each time a tool tip is requested.
 */
#include "shell/griddelegates.h"

#include "vocabulary/levels.h"

#include "shell/wordlistmodel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace kzw {

QColor windowsColor(qint64 value) {
    return QColor::fromRgb(swatchRgb(int(value)));
}

QRect swatchRect(const QRect& cell) {
    // A 20 by 18 cell gives a 14 by 14 box; a cell 6 pixels wide or 4 high leaves none, which
    // paint checks for.
    return cell.adjusted(3, 2, -3, -2);
}

void SwatchDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const {
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    background.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &background, painter, widget);

    const QVariant color = index.data(WordListModel::LevelColorRole);
    if (color.isNull())
        return;
    const QRect box = swatchRect(option.rect);
    if (box.width() <= 0 || box.height() <= 0)
        return;
    // The view uses the same painter for other cells, so pen and brush must be put back.
    painter->save();
    painter->setPen(option.palette.color(QPalette::Disabled, QPalette::WindowText));
    painter->setBrush(windowsColor(color.toLongLong()));
    // The outline lies on the box's edge pixels, as a GDI rectangle does.
    painter->drawRect(box.adjusted(0, 0, -1, -1));
    painter->restore();
}

bool ElidedTipDelegate::textIsCut(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget);
    // Qt's common style insets item text by this margin on both sides. With a frame margin of 2, a
    // 100-pixel rectangle has room for 94, so text 95 wide counts as cut.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    return item.fontMetrics.horizontalAdvance(item.text) > textRect.width() - 2 * margin;
}

bool ElidedTipDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                  const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    // Text that fits also takes down a tip left from another cell.
    if (textIsCut(option, index))
        QToolTip::showText(event->globalPos(), index.data(Qt::DisplayRole).toString(), view);
    else
        QToolTip::hideText();
    return true;
}

} // namespace kzw
