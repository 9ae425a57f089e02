// The dialog templates of the byte pages, registered when the library
// loads: the dump, address and mailbox controls with the parameter box,
// and the structure's list with its "Hex." box.

#include "CAppPageBuilders.h"

#include <QRect>
#include <QWidget>

namespace {

using kel::widgets::AddDialogItem;

// Minimum size of the array, address and structure pages. The mailbox page has its own width of
// 560 and adds 10 to the height. addDescriptionBox measures up from kBytesPageHeight, so a change
// of height stretches or shrinks the description field.
constexpr int kBytesPageWidth = 432;
constexpr int kBytesPageHeight = 312;

// The "Parameter" box below the page's controls, from the row top on.
void addDescriptionBox(QWidget* page, int top, int width, bool withName)
{
    // The box ends 6 above the page's bottom: with top 206 it is 312 - 206 - 6 = 100 high and
    // reaches 306.
    AddDialogItem(page, 13524, QStringLiteral("GROUPBOX"),
                  QRect(6, top, width - 12, kBytesPageHeight - top - 6), QStringLiteral("Parameter"));
    // row is the top of the next line inside the box. With a name line it goes from 224 to 248,
    // without one the description starts at 224.
    int row = top + 18;
    if (withName) {
        AddDialogItem(page, 0, QStringLiteral("STATIC"), QRect(14, row, 80, 20), QStringLiteral("Name :"));
        AddDialogItem(page, 13516, QStringLiteral("STATIC"), QRect(96, row, width - 112, 20));
        row += 24;
    }
    AddDialogItem(page, 0, QStringLiteral("STATIC"), QRect(14, row, 80, 20), QStringLiteral("Description :"));
    // The height is worked out from row so that the field ends at 298 in both layouts, 8 above the
    // box's lower edge: 50 high below a name line, 74 high without one.
    AddDialogItem(page, 13515, QStringLiteral("EDIT"),
                  QRect(96, row, width - 112, kBytesPageHeight - row - 14));
}

// The dump takes id 13605, the number that the structure page gives to its list. Ids need to be
// unique within one page, not across pages.
void buildArray(QWidget* page)
{
    page->setMinimumSize(kBytesPageWidth, kBytesPageHeight);
    AddDialogItem(page, 13514, QStringLiteral("GROUPBOX"), QRect(6, 6, kBytesPageWidth - 12, 194),
                  QStringLiteral("Values"));
    AddDialogItem(page, 13605, QStringLiteral("EDIT"), QRect(14, 24, kBytesPageWidth - 28, 168));
    addDescriptionBox(page, 206, kBytesPageWidth, true);
}

void buildAddress(QWidget* page)
{
    page->setMinimumSize(kBytesPageWidth, kBytesPageHeight);
    AddDialogItem(page, 13514, QStringLiteral("GROUPBOX"), QRect(6, 6, kBytesPageWidth - 12, 194),
                  QStringLiteral("Setting"));
    AddDialogItem(page, 13551, QStringLiteral("MaskAddr16"), QRect(20, 30, 240, 26));
    AddDialogItem(page, 13518, QStringLiteral("STATIC"), QRect(20, 80, 90, 20), QStringLiteral("Default :"));
    AddDialogItem(page, 13501, QStringLiteral("BUTTON"), QRect(120, 76, 160, 26),
                  QStringLiteral("888.888.888.888"));
    // The setting box above ends at 6 + 194 = 200, so a top of 206 leaves a gap of 6. The array
    // and structure pages use the same split.
    addDescriptionBox(page, 206, kBytesPageWidth, true);
}

// The mailbox header's labels, in field order.
const char* const kMailLabels[] = {"codef :",
                                   "status :",
                                   "ticuser_root :",
                                   "piduser :",
                                   "mode :",
                                   "time :",
                                   "stop :",
                                   "nfonc :",
                                   "ncard :",
                                   "nchan :",
                                   "nes :",
                                   "nb :",
                                   "typevar :",
                                   "adr :",
                                   "ticuser_dispcyc :",
                                   "ticuser_protocol :",
                                   "user_threadID :",
                                   "dispcyc_version :",
                                   "DifUserParam :",
                                   "filler :"};

void buildMail(QWidget* page)
{
    constexpr int width = 560;
    page->setMinimumSize(width, kBytesPageHeight + 10);
    // Fills two columns of ten rows, 270 apart and 24 per row. Field 13 lands in column 1, row 3:
    // left 276, top 78. The bound must match the number of entries in kMailLabels, since a larger
    // one would read past the array.
    for (int field = 0; field < 20; ++field) {
        const int left = 6 + (field / 10) * 270;
        const int top = 6 + (field % 10) * 24;
        AddDialogItem(page, 0, QStringLiteral("STATIC"), QRect(left, top + 2, 130, 20),
                      QString::fromUtf8(kMailLabels[field]));
        // The edit's id is the first field id plus the field's index, so the fields take 13529 to
        // 13548 and field 13 is 13542. The order of the labels therefore decides which id stands
        // beside which label.
        AddDialogItem(page, 13529 + field, QStringLiteral("EDIT"), QRect(left + 134, top, 120, 22));
    }
    AddDialogItem(page, 0, QStringLiteral("STATIC"), QRect(6, 250, 60, 20), QStringLiteral("Data :"));
    AddDialogItem(page, 13605, QStringLiteral("EDIT"), QRect(70, 248, width - 76, 64));
    AddDialogItem(page, 0, QStringLiteral("STATIC"), QRect(6, 296, 80, 20), QStringLiteral("Name :"));
    AddDialogItem(page, 13516, QStringLiteral("STATIC"), QRect(70, 296, 200, 20));
    AddDialogItem(page, 13524, QStringLiteral("GROUPBOX"), QRect(280, 290, width - 286, 26),
                  QStringLiteral("Parameter"));
    AddDialogItem(page, 0, QStringLiteral("STATIC"), QRect(286, 300, 80, 14),
                  QStringLiteral("Description :"));
    AddDialogItem(page, 13515, QStringLiteral("EDIT"), QRect(370, 298, width - 380, 16));
}

void buildStruct(QWidget* page)
{
    page->setMinimumSize(kBytesPageWidth, kBytesPageHeight);
    // The list carries CAppLnkParamList::kListId, because the structure page derives from that
    // class and its list code looks the control up by this number.
    AddDialogItem(page, 13605, QStringLiteral("SysListView32"), QRect(6, 6, 250, 194));
    AddDialogItem(page, 13514, QStringLiteral("GROUPBOX"), QRect(286, 6, kBytesPageWidth - 292, 194),
                  QStringLiteral("Hex."));
    // This id and the next one must stay equal to kHexCheckId and kDumpId of CAppLnkParamStruct.
    AddDialogItem(page, 13667, QStringLiteral("BUTTON"), QRect(294, 24, 130, 22), QStringLiteral("Hex."));
    AddDialogItem(page, 13606, QStringLiteral("EDIT"), QRect(294, 50, kBytesPageWidth - 308, 144));
    // There is no name line here, so this page has no control 13516 and the description gets the
    // freed height.
    addDescriptionBox(page, 206, kBytesPageWidth, false);
}

struct BytesTemplatesRegistrar
{
    // Runs during static initialisation, when objects of other source files may not be constructed
    // yet, so RegisterPageBuilder has to work that early. Each number must equal the kDialog
    // constant of the page class it serves.
    BytesTemplatesRegistrar()
    {
        kel::widgets::RegisterPageBuilder(13591, buildArray);
        kel::widgets::RegisterPageBuilder(13599, buildAddress);
        kel::widgets::RegisterPageBuilder(13595, buildMail);
        kel::widgets::RegisterPageBuilder(13608, buildStruct);
    }
};
const BytesTemplatesRegistrar bytesTemplatesRegistrar;

} // namespace
