#pragma once
// The installation wizard's bitmaps, kept as Qt resources of the library:
// 106 the watermark, 103 the header, 266 the four status images.

#include <QPixmap>

// The bitmap by its number; null when the library has none of that number.
QPixmap EdsWizardBitmap(int id);
