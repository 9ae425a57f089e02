/*
 * Marks the rows of a port configuration list with the outcome of a read or write, and collects
 * the keys when everything has failed. Rows and outcomes are matched by parameter key, so the
 * caller's key lists need no particular order.
 */
#include "OnlinePortRows.h"

#include "CAppParamGroup.h"
#include "CAppResources.h"
#include "CListCtrlStyled.h"

#include <QColor>

namespace onlineport {

namespace {

// COLORREF 0x7FF6D9: blue 0x7F, green 0xF6, red 0xD9.
const QColor kHeadingColour(0xD9, 0xF6, 0x7F);
constexpr quint32 kHeadingStyle = 0x21;

const QStringList kHeadingKeys = {QStringLiteral("IP_GRP"), QStringLiteral("PHYS_GRP"),
                                  QStringLiteral("GENERAL_GRP"), QStringLiteral("HOST_GRP")};

int imageOf(CAppResources* resources, const QString& name)
{
    // Without resources the index is -1.
    return resources ? resources->GetImageIndex(name, QString()) : -1;
}

} // namespace

void MarkRows(CListCtrlStyled* list, CAppResources* resources, const QStringList& confirmed,
              const QStringList& failed)
{
    // The marks are drawn from the images their indexes belong to.
    if (resources && resources->GetImageList())
        list->SetImageList(resources->GetImageList());
    const int none = imageOf(resources, QStringLiteral("None"));
    const int ok = imageOf(resources, QStringLiteral("IconOK"));
    const int ko = imageOf(resources, QStringLiteral("IconKO"));
    for (int row = 0; row < list->GetItemCount(); ++row) {
        // The item data holds the row's parameter as a pointer; a row without one is left
        // unmarked.
        auto* param = reinterpret_cast<CAppParam*>(list->GetItemData(row));
        if (!param)
            continue;
        const QString key = param->GetKey();
        if (kHeadingKeys.contains(key)) {
            list->SetRowBgColor(row, kHeadingColour, false);
            list->SetRowStyle(row, kHeadingStyle, false);
        }
        int image = none;
        if (confirmed.contains(key))
            image = ok;
        // Tested last, so a key in both lists shows the failure.
        if (failed.contains(key))
            image = ko;
        // The mask limits the change to the image, so the empty text does not erase the cell.
        list->SetItem(row, 0, CListCtrlStyled::LVIF_IMAGE, QString(), image, 0, 0, 0);
    }
}

void FailEveryRow(CAppParamGroup* group, QStringList& failed)
{
    ForEachRow(group, [&failed](CAppParam* row) {
        // Headings carry kFlagKeepOut and hold no value that could fail.
        if (!row->IsFlagsEnable(kFlagKeepOut))
            failed.append(row->GetKey());
    });
}

} // namespace onlineport
