// The item side's images.

#include "ItemImages.h"

#include "CResourceModule.h"
#include "ItemTypes.h"

#include <QPixmap>

namespace {

// Cuts one bitmap strip into square icons and works out which of them draw an item's rows.
// ItemRowImages turns a data type, kind and element count into a list of strip indexes; ItemImage
// turns such an index into an icon, and IsNameRowImage recognises the index that opens an item.
// All of them depend on the index constants below matching the cell order of the strip.
constexpr int kCell = 16;
constexpr int kBitSingle = 2;
constexpr int kBitArray = 3; // first, middle, last: 3, 4, 5
constexpr int kByteSingle = 6;
constexpr int kByteArray = 7; // 7, 8, 9
constexpr int kWordSingle = 10;
constexpr int kWordArray = 12;
constexpr int kDwordSingle = 16;
constexpr int kDwordArray = 19;
// Real items use the dword pictures' layout eight cells further on: singles start at 16 + 8 = 24,
// arrays at 19 + 8 = 27.
constexpr int kRealShift = 8;

// Element j of count: 0 first, 1 middle, 2 last (a single element is first).
int Position(quint32 index, quint32 count)
{
    // Tested before the last-element case, so an array of one element counts as first.
    if (index == 0)
        return 0;
    return index + 1 == count ? 2 : 1;
}

// Two images per word, and the array's outer edges differ from its inner ones: two words give 12,
// 14, 13, 15, and a single-element array gives 12, 15.
void AppendWordElement(std::vector<int>& images, quint32 index, quint32 count)
{
    images.push_back(index == 0 ? kWordArray : kWordArray + 1);
    images.push_back(index + 1 == count ? kWordArray + 3 : kWordArray + 2);
}

// Four images per element, the two middle ones alike: a dword array of two gives 19, 21, 21, 22,
// then 20, 21, 21, 23; shift moves all of them to the real set.
void AppendDwordElement(std::vector<int>& images, quint32 index, quint32 count, int shift)
{
    images.push_back((index == 0 ? kDwordArray : kDwordArray + 1) + shift);
    images.push_back(kDwordArray + 2 + shift);
    images.push_back(kDwordArray + 2 + shift);
    images.push_back((index + 1 == count ? kDwordArray + 4 : kDwordArray + 3) + shift);
}

} // namespace

const QList<QIcon>& ItemImages()
{
    // Built on the first call and kept for the rest of the run; QPixmap needs the GUI application
    // object to exist by then.
    static const QList<QIcon> images = [] {
        QList<QIcon> icons;
        const QPixmap strip =
            QPixmap::fromImage(CResourceModule::Console().LoadBitmap(kItemBitmap, QSize(kCell, kCell)));
        for (int index = 0; index < kItemImageCount; ++index) {
            // A strip that is too short still yields a full-length list, so indexes keep their
            // meaning: 160 pixels fill icons 0 to 9 and the rest are null.
            if (strip.width() >= (index + 1) * kCell)
                icons.append(QIcon(strip.copy(index * kCell, 0, kCell, kCell)));
            else
                icons.append(QIcon());
        }
        return icons;
    }();
    return images;
}

QIcon ItemImage(int index)
{
    const QList<QIcon>& images = ItemImages();
    return index >= 0 && index < images.size() ? images.at(index) : QIcon();
}

std::vector<int> ItemRowImages(quint32 dataType, quint32 kind, quint32 count)
{
    const bool array = kind == kItemKindArray;
    // The count matters for arrays alone; an array with count 0 gets no images.
    const quint32 elements = array ? count : 1;
    std::vector<int> images;
    for (quint32 index = 0; index < elements; ++index) {
        switch (dataType) {
        case kItemBit:
            images.push_back(array ? kBitArray + Position(index, elements) : kBitSingle);
            break;
        case kItemByte:
            images.push_back(array ? kByteArray + Position(index, elements) : kByteSingle);
            break;
        case kItemWord:
            if (array)
                AppendWordElement(images, index, elements);
            else
                images.insert(images.end(), {kWordSingle, kWordSingle + 1});
            break;
        case kItemDword:
        case kItemReal: {
            const int shift = dataType == kItemReal ? kRealShift : 0;
            if (array)
                AppendDwordElement(images, index, elements, shift);
            else
                images.insert(images.end(), {kDwordSingle + shift, kDwordSingle + 1 + shift,
                                             kDwordSingle + 1 + shift, kDwordSingle + 2 + shift});
            break;
        }
        // An unknown data type adds nothing, so the result is empty.
        default:
            break;
        }
    }
    return images;
}

bool IsNameRowImage(int image)
{
    // Lists the opening image of each single and array form. Images that open later array
    // elements, such as 13 or 20, are left out, so an array shows its name once.
    switch (image) {
    case kBitSingle:
    case kBitArray:
    case kByteSingle:
    case kByteArray:
    case kWordSingle:
    case kWordArray:
    case kDwordSingle:
    case kDwordArray:
    case kDwordSingle + kRealShift:
    case kDwordArray + kRealShift:
        return true;
    default:
        return false;
    }
}
