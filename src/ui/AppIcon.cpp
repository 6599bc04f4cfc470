#include "AppIcon.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {
// The letter as an outline, centred like a single line of text, so that it
// looks the same in a raster image and in an SVG file without the font.
QPainterPath centred_letter()
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(160);
    font.setBold(true);
    const QFontMetricsF metrics(font);
    const QString letter = QStringLiteral("P");
    const qreal x = (AppIcon::CANVAS_SIZE - metrics.horizontalAdvance(letter)) / 2;
    const qreal baseline = (AppIcon::CANVAS_SIZE - metrics.height()) / 2 + metrics.ascent();
    QPainterPath path;
    path.addText(QPointF(x, baseline), font, letter);
    return path;
}
} // namespace

void AppIcon::paint(QPainter &painter)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(37, 99, 235));
    painter.drawRoundedRect(16, 16, 224, 224, 48, 48);

    painter.fillPath(centred_letter(), Qt::white);

    painter.setPen(QPen(QColor(255, 255, 255, 100), 4));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(20, 20, 216, 216, 44, 44);
    painter.restore();
}

QImage AppIcon::image(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.scale(qreal(size) / CANVAS_SIZE, qreal(size) / CANVAS_SIZE);
    paint(painter);
    painter.end();
    return image;
}

QIcon AppIcon::icon()
{
    return QIcon(QPixmap::fromImage(image(CANVAS_SIZE)));
}
