#pragma once
// What the icon tests ask of a picture: that something is drawn in it, and
// that none of it is lost to the mask colour of the strip that holds it.

#include <QImage>
#include <QString>

namespace icons_test {

// True when the picture has visible pixels of at least two colours: a blank
// or a flat square is no drawing.
bool IsDrawn(const QImage& picture);
// The cell of a strip, cells of the given width from the left.
QImage CellOf(const QImage& strip, int index, int width);
// The number of fully opaque pixels of exactly this colour.
int CountOpaque(const QImage& picture, QRgb colour);
// The number of pixels that show at all.
int CountVisible(const QImage& picture);
// The project's folder of SVG drawings.
QString DrawingsFolder();

} // namespace icons_test
