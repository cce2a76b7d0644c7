#include "common/drawnicons.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <initializer_list>

namespace kzw {

namespace {

const QColor Ink(0x34, 0x45, 0x57);

// Paints `draw` on a square `units` wide at each of `sizes` in pixels, so the picture stays sharp
// at each. Pens scale with the units.
QIcon drawn(void (*draw)(QPainter&), qreal units = 16, std::initializer_list<int> sizes = {16, 32}) {
    QIcon icon;
    for (const int size : sizes) {
        QPixmap picture(size, size);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(size / units, size / units);
        draw(painter);
        painter.end();
        icon.addPixmap(picture);
    }
    return icon;
}

} // namespace

QIcon exitIcon() {
    return drawn([](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xc4, 0x2b, 0x1c));
        p.drawEllipse(QRectF(1, 1, 14, 14));
        p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5));
        p.drawLine(QPointF(10.5, 5.5), QPointF(5.5, 10.5));
    });
}

QIcon homeIcon() {
    return drawn([](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xc0, 0x53, 0x2f));
        p.drawPolygon(QPolygonF{{8, 1.5}, {15, 8.5}, {1, 8.5}});
        p.setBrush(Ink);
        p.drawRect(QRectF(3, 8, 10, 6.5));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(6.75, 10.5, 2.5, 4));
    });
}

QIcon speakerIcon() {
    return drawn([](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(Ink);
        p.drawPolygon(QPolygonF{{1.5, 6}, {4.5, 6}, {8.5, 2.5}, {8.5, 13.5}, {4.5, 10}, {1.5, 10}});
        p.setPen(QPen(Ink, 1.3, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // Both waves are arcs about the cone's mouth, 50 degrees above and below it.
        p.drawArc(QRectF(6.5, 5, 5, 6), -50 * 16, 100 * 16);
        p.drawArc(QRectF(4.5, 2.5, 9, 11), -50 * 16, 100 * 16);
    });
}

QIcon playIcon() {
    return drawn([](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x2e, 0x7d, 0x32));
        p.drawPolygon(QPolygonF{{4, 2.5}, {13.5, 8}, {4, 13.5}});
    });
}

QIcon saveIcon() {
    return drawn([](QPainter& p) {
        const QColor body(0x2f, 0x5f, 0x9e);
        p.setPen(Qt::NoPen);
        p.setBrush(body);
        p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 1.5, 1.5);
        p.setBrush(QColor(0xd8, 0xdf, 0xe8)); // the shutter, with its window
        p.drawRect(QRectF(4, 1.5, 8, 5));
        p.setBrush(body);
        p.drawRect(QRectF(9, 2.5, 2, 3));
        p.setBrush(Qt::white); // the label
        p.drawRect(QRectF(3.5, 9, 9, 5.5));
    });
}

QIcon resetIcon() {
    return drawn([](QPainter& p) {
        p.setPen(QPen(Ink, 1.8, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // Three quarters of a circle from the top round the left, with the head at the top.
        p.drawArc(QRectF(2.5, 2.5, 11, 11), 90 * 16, 270 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(Ink);
        p.drawPolygon(QPolygonF{{7.5, 0.5}, {11, 2.6}, {7.5, 4.7}});
    });
}

QIcon programIcon() {
    // On the SVG's 64-unit square: an open word book with a bookmark ribbon.
    const auto draw = [](QPainter& p) {
        p.setPen(Qt::NoPen);
        QLinearGradient cover(0, 6, 0, 58);
        cover.setColorAt(0, QColor(0x3f, 0x7f, 0xd1));
        cover.setColorAt(1, QColor(0x1f, 0x4f, 0x95));
        p.setBrush(cover);
        p.drawRoundedRect(QRectF(4, 6, 56, 52), 8, 8);
        const auto page = [&p](qreal left, qreal right, const QColor& colour) {
            const qreal middle = (left + right) / 2;
            QPainterPath sheet(QPointF(left, 16));
            sheet.quadTo(middle, 12, right, 16);
            sheet.lineTo(right, 50);
            sheet.quadTo(middle, 46, left, 50);
            sheet.closeSubpath();
            p.fillPath(sheet, colour);
        };
        page(12, 31, Qt::white);
        page(33, 52, QColor(0xee, 0xf4, 0xfc));
        p.setPen(QPen(QColor(0x7a, 0xa3, 0xd8), 2.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(16, 23), QPointF(27, 23));
        p.drawLine(QPointF(16, 29), QPointF(27, 29));
        p.drawLine(QPointF(16, 35), QPointF(24, 35));
        p.setPen(Qt::NoPen);
        // A bold capital A, 17 units high on its baseline at 39, as a shape: no font to find.
        QPainterPath letter;
        letter.setFillRule(Qt::OddEvenFill);
        letter.addPolygon(QPolygonF{{36.1, 39},
                                    {40.7, 26.6},
                                    {44.3, 26.6},
                                    {48.9, 39},
                                    {45.6, 39},
                                    {44.7, 36.3},
                                    {40.3, 36.3},
                                    {39.4, 39},
                                    {36.1, 39}});
        letter.addPolygon(QPolygonF{{41.1, 33.8}, {43.9, 33.8}, {42.5, 29.5}, {41.1, 33.8}});
        p.fillPath(letter, QColor(0x1f, 0x4f, 0x95));
        p.setBrush(QColor(0xf2, 0xb6, 0x32));
        p.drawPolygon(QPolygonF{{44, 6}, {51, 6}, {51, 20}, {47.5, 17}, {44, 20}});
    };
    return drawn(draw, 64, {16, 24, 32, 48, 64});
}

} // namespace kzw
