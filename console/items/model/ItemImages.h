#pragma once
// The small images of the item side (bitmap 239, 16 x 16 cells): 0 to 31
// the rows of the declaration pages (free bits and bytes, and the bytes of
// each kind of item and array), 32 to 41 the items of the item lists.

#include <QIcon>
#include <QList>

#include <vector>

inline constexpr unsigned kItemBitmap = 239;
inline constexpr int kItemImageCount = 42;
inline constexpr int kFreeBitImage = 0;
inline constexpr int kFreeByteImage = 1;
inline constexpr int kSingleItemImage = 32; // + data type
inline constexpr int kArrayItemImage = 37;  // + data type

// The images of the strip; null icons where the resource has none.
const QList<QIcon>& ItemImages();
QIcon ItemImage(int index);

// The row images of an item on its page, one per bit (bit items) or byte.
std::vector<int> ItemRowImages(quint32 dataType, quint32 kind, quint32 count);
// Whether a row image is an item's first row, which carries its name.
bool IsNameRowImage(int image);
