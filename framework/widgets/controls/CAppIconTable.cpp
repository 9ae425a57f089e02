/*
 * Keeps one table of icons by number and turns embedded pictures into images and icons. A lookup
 * by number asks the table first, then falls back to a picture path built from the number. Both
 * the image and the icon loader try a raster file before an SVG drawing, but the image loader
 * alone goes on to a folder of numbered pictures.
 */
#include "CAppIconTable.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace kel::widgets {

namespace {

QHash<unsigned, QIcon>& registeredIcons()
{
    // Created on the first call, so a library may register icons from its own static initialisers
    // without depending on their order.
    static QHash<unsigned, QIcon> icons;
    return icons;
}

// A drawing rendered on a transparent ground; null when the file is missing
// or is no drawing the renderer can read.
QImage renderDrawing(const QString& file, qreal scale = 1.0)
{
    QSvgRenderer renderer(file);
    const QSize size = renderer.defaultSize() * scale;
    // An empty size would give a null image, on which no painter can begin.
    if (!renderer.isValid() || size.isEmpty())
        return QImage();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so the ground must be cleared before drawing on it.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

// The raster picture of the path (a PNG, else an XPM); empty for none.
QString rasterFile(const QString& path)
{
    for (const char* suffix : {".png", ".xpm"}) {
        const QString file = path + QLatin1String(suffix);
        if (QFile::exists(file))
            return file;
    }
    return QString();
}

// One picture: a raster picture as it is, else a drawing.
QImage loadPicture(const QString& path)
{
    const QString raster = rasterFile(path);
    if (!raster.isEmpty())
        return QImage(raster);
    const QString svg = path + QStringLiteral(".svg");
    return QFile::exists(svg) ? renderDrawing(svg) : QImage();
}

QImage loadStrip(const QString& folder, QSize cell)
{
    QList<QImage> pictures;
    QSize strip(0, 0);
    // The numbers must run without a gap: with 0, 1 and 3 present, the strip holds 0 and 1.
    for (int index = 0;; ++index) {
        const QImage picture = loadPicture(folder + u'/' + QString::number(index));
        if (picture.isNull())
            break;
        const QSize size = cell.isEmpty() ? picture.size() : cell;
        // Widths add up and the tallest picture sets the height: 16x16 and 24x20 give a strip of
        // 40x20.
        strip = QSize(strip.width() + size.width(), qMax(strip.height(), size.height()));
        pictures.append(picture);
    }
    if (pictures.isEmpty())
        return QImage();
    QImage image(strip, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    int left = 0;
    for (const QImage& picture : pictures) {
        const QSize size = cell.isEmpty() ? picture.size() : cell;
        // Pictures are drawn unscaled, so without the clip one larger than its cell would run into
        // the next.
        painter.setClipRect(QRect(QPoint(left, 0), size));
        painter.drawImage(left, 0, picture);
        left += size.width();
    }
    return image;
}

} // namespace

void RegisterIcon(unsigned resourceNumber, const QIcon& icon)
{
    registeredIcons().insert(resourceNumber, icon);
}

void UnregisterIcon(unsigned resourceNumber)
{
    registeredIcons().remove(resourceNumber);
}

QIcon FindIcon(unsigned resourceNumber)
{
    if (resourceNumber == 0)
        return QIcon();
    // Testing for the entry, not for a null icon, lets a registered null icon hide the embedded
    // picture.
    const auto found = registeredIcons().constFind(resourceNumber);
    if (found != registeredIcons().constEnd())
        return found.value();
    return LoadEmbeddedIcon(QStringLiteral(":/icons/%1").arg(resourceNumber));
}

QImage LoadEmbeddedImage(const QString& path, QSize cell)
{
    if (path.isEmpty())
        return QImage();
    const QImage picture = loadPicture(path);
    return picture.isNull() ? loadStrip(path, cell) : picture;
}

QIcon LoadEmbeddedIcon(const QString& path)
{
    const QString raster = rasterFile(path);
    if (!raster.isEmpty())
        return QIcon(raster);
    const QString svg = path + QStringLiteral(".svg");
    QIcon icon;
    if (!QFile::exists(svg))
        return icon;
    for (const qreal scale : {1.0, 2.0}) {
        const QImage image = renderDrawing(svg, scale);
        if (!image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

} // namespace kel::widgets
