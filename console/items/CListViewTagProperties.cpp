// The item list's item properties sheets: one item with Previous and Next,
// or several items at once.

#include "CListViewTag.h"

#include "CDocTag.h"
#include "CPageTagGen.h"
#include "CPageTagParam.h"
#include "CPageTagParamMulti.h"
#include "CTagList.h"
#include "CTagSheet.h"
#include "CUseTag.h"
#include "ConsoleStrings.h"
#include "ItemRecords.h"
#include "ItemTypes.h"

namespace {

// Edits item properties through sheets, one item at a time or several together. For one item, the
// values are copied into page fields, the sheet runs, and OK, Previous or Next copies them back
// before the walk moves to the neighbouring row. SheetPlace carries the window rectangle and
// active page from one sheet to the next. With several rows selected, a single page works on a
// list of the items, and the rows are refreshed after OK.
constexpr unsigned kIdentificationCaption = 2018;
constexpr unsigned kCustomisationCaption = 2019;

QString PageCaption(unsigned id)
{
    return id == kIdentificationCaption ? QStringLiteral("Item Identification")
                                        : QStringLiteral("Customization");
}

// The customisation page filled from an item's property block.
void FillParamPage(CPageTagParam& page, const st_tag& item)
{
    // A copy, so filling the page cannot alter the item; StoreParamPage takes a reference instead.
    const ST_ITEM_PROPS props = item.desc.Props();
    page.m_bReal = item.dwDataType == kItemReal ? 1 : 0;
    page.m_nDataType = int(item.dwDataType);
    page.m_fDeadband = props.fDeadband;
    // Format 0 on the page stands for no format; StoreParamPage clears the flag for it.
    page.m_nFormat = (props.dwFlags & kItemFormatSet) ? int(props.dwFormat) : 0;
    // One limit flag is enough to tick the range, but storing sets or clears both together, so an
    // item with only a lower limit comes back with two. Scaling and constant behave alike.
    page.m_bRange = (props.dwFlags & (kItemLowerSet | kItemUpperSet)) ? 1 : 0;
    page.m_bLinear = (props.dwFlags & (kItemScalingSet | kItemConstantSet)) ? 1 : 0;
    if (page.m_bReal) {
        page.m_fLower = props.lower.fValue;
        page.m_fUpper = props.upper.fValue;
        page.m_fScale = props.scaling.fValue;
        page.m_fConstant = props.constant.fValue;
    } else {
        page.m_lLower = props.lower.dwValue;
        page.m_lUpper = props.upper.dwValue;
        page.m_lScale = props.scaling.dwValue;
        page.m_lConstant = props.constant.dwValue;
    }
}

void SetFlag(quint32& flags, quint32 flag, bool on)
{
    if (on)
        flags |= flag;
    else
        flags &= ~flag;
}

// The page's values into the item's property block, with their flags.
void StoreParamPage(const CPageTagParam& page, st_tag& item)
{
    ST_ITEM_PROPS& props = item.desc.Props();
    // Starts from the stored flags, so bits this page does not handle survive.
    quint32 flags = props.dwFlags;
    props.fDeadband = page.m_fDeadband;
    // A deadband of 0 is written but counts as not set.
    SetFlag(flags, kItemDeadbandSet, page.m_fDeadband != 0);
    const bool formatted = page.m_nFormat > 0;
    SetFlag(flags, kItemFormatSet, formatted);
    if (formatted)
        props.dwFormat = quint32(page.m_nFormat);
    // Limits and linear processing count only with a format. With format 0 and the range ticked,
    // the limit flags are cleared and the old limit values stay in the block unused by these
    // flags.
    const bool range = formatted && page.m_bRange;
    const bool linear = formatted && page.m_bLinear;
    SetFlag(flags, kItemLowerSet | kItemUpperSet, range);
    SetFlag(flags, kItemScalingSet | kItemConstantSet, linear);
    if (page.m_bReal) {
        if (range) {
            props.lower.fValue = page.m_fLower;
            props.upper.fValue = page.m_fUpper;
        }
        if (linear) {
            props.scaling.fValue = page.m_fScale;
            props.constant.fValue = page.m_fConstant;
        }
    } else {
        if (range) {
            props.lower.dwValue = page.m_lLower;
            props.upper.dwValue = page.m_lUpper;
        }
        if (linear) {
            props.scaling.dwValue = page.m_lScale;
            props.constant.dwValue = page.m_lConstant;
        }
    }
    props.dwFlags = flags;
}

} // namespace

// What one sheet leaves to the next during a walk with Previous and Next.
struct SheetPlace
{
    QRect rect;
    bool rectValid = false;
    int page = 0;
};

// Any result other than OK, Previous or Next returns before the copy back, leaving both the item
// and the place as they were. Previous and Next therefore store the edits just as OK does.
int CListViewTag::ShowOneItemSheet(QTreeWidgetItem* row, SheetPlace& place)
{
    st_tag* item = ItemOf(row);
    if (!item || !m_pDevice)
        return QDialog::Rejected;
    const int index = indexOfTopLevelItem(row);
    CTagSheet sheet(ConsoleString(CTagSheet::kTitleText), m_ui, this);
    auto* general = new CPageTagGen(m_ui, &sheet);
    // The page's own OnInitDialog reads these fields and does nothing without an item, so they are
    // set before the sheet is initialised.
    general->m_pItem = item;
    general->m_pItems = m_pItems;
    general->m_pModules = &m_pDevice->modules;
    general->m_strDataType = ItemDataTypeText(*item);
    // The offset is divided by 8 to give the bytes the page shows: 24 becomes 3.
    general->m_nBlockOffset = int(CUseTag::GetItemByteOffset(*m_pDevice, *item) / 8);
    sheet.AddPage(general, PageCaption(kIdentificationCaption));
    CPageTagParam* param = nullptr;
    // Bit items get no customisation page; param then stays null and the store step below skips
    // it.
    if (item->dwDataType != kItemBit) {
        param = new CPageTagParam(m_ui, &sheet);
        FillParamPage(*param, *item);
        sheet.AddPage(param, PageCaption(kCustomisationCaption));
    }
    // Of three rows, the first offers only Next, the last only Previous, the middle one both.
    sheet.m_bHasPrevious = index > 0;
    sheet.m_bHasNext = index + 1 < topLevelItemCount();
    sheet.m_rectSaved = place.rect;
    sheet.m_bRectValid = place.rectValid;
    sheet.m_nActivePage = place.page;
    sheet.OnInitDialog();
    const int result = m_ui.runner ? m_ui.runner->Run(sheet) : int(QDialog::Rejected);
    if (result != QDialog::Accepted && result != CTagSheet::kPrevious && result != CTagSheet::kNext)
        return result;
    place.rect = sheet.m_rectSaved;
    place.rectValid = sheet.m_bRectValid;
    place.page = sheet.m_nActivePage;
    item->strName = general->m_strName;
    if (param)
        StoreParamPage(*param, *item);
    // Called for each stored result, without comparing old and new values.
    SetItemsModified();
    RefreshRow(row);
    return result;
}

void CListViewTag::ShowItemsSheet(const QList<QTreeWidgetItem*>& rows)
{
    // Declared before the sheet so that it is destroyed after it; the page keeps a pointer to this
    // list.
    CTagList values;
    for (QTreeWidgetItem* row : rows)
        values.Add(ItemOf(row));
    CTagSheet sheet(ConsoleString(CTagSheet::kTitleText), m_ui, this);
    sheet.m_bSeveral = true;
    sheet.AddPage(new CPageTagParamMulti(&values, m_ui, &sheet), PageCaption(kCustomisationCaption));
    sheet.OnInitDialog();
    if (!m_ui.runner || m_ui.runner->Run(sheet) != QDialog::Accepted)
        return;
    SetItemsModified();
    for (QTreeWidgetItem* row : rows)
        RefreshRow(row);
}

void CListViewTag::OnItemProperties()
{
    const QList<QTreeWidgetItem*> rows = selectedItems();
    if (rows.size() > 1) {
        ShowItemsSheet(rows);
        return;
    }
    if (rows.isEmpty())
        return;
    QTreeWidgetItem* row = rows.front();
    SheetPlace place;
    for (;;) {
        const int result = ShowOneItemSheet(row, place);
        if (result != CTagSheet::kPrevious && result != CTagSheet::kNext)
            return;
        // The index is looked up anew after each sheet: from row 4, Next gives 5 and Previous 3.
        const int next = indexOfTopLevelItem(row) + (result == CTagSheet::kNext ? 1 : -1);
        // Qt returns null for an index outside the list, so a step past either end finishes the
        // walk with the last edits already stored.
        QTreeWidgetItem* target = topLevelItem(next);
        if (!target)
            return;
        // Leaves the target as the only selected row, so the selection follows the item being
        // edited.
        clearSelection();
        target->setSelected(true);
        setCurrentItem(target);
        setFocus();
        row = target;
    }
}
