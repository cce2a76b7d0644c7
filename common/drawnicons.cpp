#include "common/drawnicons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace kzw {

namespace {

const QColor Ink(0x34, 0x45, 0x57);

// Paints `draw` on a square 16 units wide, once at 16 and once at 32 pixels, so the picture stays
// sharp at twice the scale. Pens scale with the units.
QIcon drawn(void (*draw)(QPainter&)) {
    QIcon icon;
    for (const int size : {16, 32}) {
        QPixmap picture(size, size);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(size / 16.0, size / 16.0);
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

} // namespace kzw
