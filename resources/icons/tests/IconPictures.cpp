/*
 * Examines pictures pixel by pixel for the icon tests. The functions that read pixels first
 * convert to ARGB32, so that colours compare as plain 32-bit values whatever format the picture
 * came in. A strip is cut into cells first, and each cell can then be judged like a picture of its
 * own.
 */
#include "IconPictures.h"

#include <QSet>

namespace icons_test {

bool IsDrawn(const QImage& picture)
{
    if (picture.isNull())
        return false;
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    QSet<QRgb> colours;
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb pixel = argb.pixel(x, y);
            if (qAlpha(pixel) > 0)
                colours.insert(pixel);
        }
    }
    return colours.size() >= 2;
}

QImage CellOf(const QImage& strip, int index, int width)
{
    // Cell 2 of width 16 starts at x = 32. QImage::copy fills what lies outside the strip with
    // zero pixels.
    return strip.copy(index * width, 0, width, strip.height());
}

int CountOpaque(const QImage& picture, QRgb colour)
{
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            if (argb.pixel(x, y) == (colour | 0xFF000000u))
                ++count;
        }
    }
    return count;
}

int CountVisible(const QImage& picture)
{
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x)
            count += qAlpha(argb.pixel(x, y)) > 0 ? 1 : 0;
    }
    return count;
}

QString DrawingsFolder()
{
    return QStringLiteral(KORVO_SOURCE_DIR "/resources/icons/svg");
}

} // namespace icons_test
