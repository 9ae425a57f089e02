#pragma once
// The icons of the loaded libraries by icon resource number: a library
// registers its icons when it loads; a number without a registered icon is
// the embedded picture ":/icons/<number>". A number that names none gives a
// null icon.
//
// The pictures that the libraries embed are found by their path without
// suffix: a PNG (or an XPM) is taken as it is, else an SVG drawing is
// rendered at its own size, else a folder of numbered pictures ("<path>/0",
// "<path>/1", ...) is an image strip, laid side by side from the left.

#include "KORVO_Kel_export.h"

#include <QIcon>
#include <QImage>
#include <QSize>
#include <QString>

namespace kel::widgets {

KORVO_KEL_EXPORT void RegisterIcon(unsigned resourceNumber, const QIcon& icon);
KORVO_KEL_EXPORT void UnregisterIcon(unsigned resourceNumber);
KORVO_KEL_EXPORT QIcon FindIcon(unsigned resourceNumber);

// The embedded picture at the path, else its strip up to the first missing
// number, each picture in a cell of the given size (its own size when the
// size is empty), at the cell's top left and cut to it. Null when there is
// none.
KORVO_KEL_EXPORT QImage LoadEmbeddedImage(const QString& path, QSize cell = QSize());
// The icon of the embedded picture at the path: a PNG or XPM as it is, an SVG
// drawing rendered at its own size and at twice that size. Null when the
// path names neither.
KORVO_KEL_EXPORT QIcon LoadEmbeddedIcon(const QString& path);

} // namespace kel::widgets
