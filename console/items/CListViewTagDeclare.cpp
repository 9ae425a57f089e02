// The item list's items declaration sheet.

#include "CDocTag.h"
#include "CItemAddPage.h"
#include "CItemAddProp.h"
#include "CListViewTag.h"
#include "ConsoleStrings.h"
#include "ItemRecords.h"

#include <memory>

namespace {

// Runs the declaration sheet for the shown module and settles its outcome. The pages share one map
// of the device's item names and are chosen by the module's input and output sizes. While the
// sheet is open, items carry an edit state; afterwards SettleMarks keeps or drops them by it, and
// both lists are refilled only if some item was marked.
constexpr unsigned kInputBitsCaption = 33657;
constexpr unsigned kOutputBitsCaption = 33675;
constexpr unsigned kInputBytesCaption = 33049;
constexpr unsigned kOutputBytesCaption = 33056;

} // namespace

bool CListViewTag::SettleMarks(bool accepted)
{
    bool changed = false;
    auto& items = m_pModule->items;
    for (auto held = items.begin(); held != items.end();) {
        st_tag& item = **held;
        const bool drop = accepted ? item.dwEditState == kItemDeleted : item.dwEditState == kItemAdded;
        // Set before the drop, so a Cancel that merely removes added items still reports a change.
        if (item.dwEditState != kItemNormal)
            changed = true;
        if (drop) {
            // The vector owns the item, so erasing frees it and pointers held elsewhere go stale;
            // erase returns the next element, hence no increment.
            held = items.erase(held);
            continue;
        }
        item.dwEditState = kItemNormal;
        ++held;
    }
    return changed;
}

void CListViewTag::OnAddItems()
{
    if (!CanAddItems())
        return;
    // Covers all modules of the device, not just the shown one.
    ItemNameMap names;
    for (const auto& module : m_pDevice->modules)
        for (const auto& item : module->items)
            names.insert(item->strName, item.get());
    CItemAddProp sheet(ConsoleString(CItemAddProp::kTitleText), m_ui, this);
    sheet.m_pDevice = m_pDevice;
    sheet.m_pModule = m_pModule;
    auto addPage = [&](CItemAddPage* page, unsigned caption) {
        page->m_pItems = m_pItems;
        page->m_pDevice = m_pDevice;
        page->m_pModule = m_pModule;
        page->m_pNames = &names;
        page->m_bListStyle = true;
        sheet.AddPage(page, ConsoleString(caption));
    };
    if (m_pModule->nInputSize > 0)
        addPage(new CInItemBitAddDlg(m_ui, &sheet), kInputBitsCaption);
    if (m_pModule->nOutputSize > 0)
        addPage(new COutItemBitAddDlg(m_ui, &sheet), kOutputBitsCaption);
    // Needs one whole byte: 4 input bits give 4 / 8 = 0 and only the bit page, 16 bits give 2 and
    // both.
    if (m_pModule->nInputSize / 8 > 0)
        addPage(new CInItemOtherAddDlg(m_ui, &sheet), kInputBytesCaption);
    if (m_pModule->nOutputSize / 8 > 0)
        addPage(new COutItemOtherAddDlg(m_ui, &sheet), kOutputBytesCaption);
    sheet.OnInitDialog();
    const bool accepted = m_ui.runner && m_ui.runner->Run(sheet) == QDialog::Accepted;
    if (!accepted)
        sheet.reject(); // a sheet that never ran still puts the root back
    const bool changed = SettleMarks(accepted);
    if (accepted)
        SetItemsModified();
    if (!changed)
        return;
    const int device = m_pDevice->nEquip;
    const int index = m_nModuleIndex;
    if (CListViewTag* other = OtherPane())
        other->Fill(device, index);
    Fill(device, index);
    if (QTreeWidgetItem* first = topLevelItem(0)) {
        first->setSelected(true);
        setCurrentItem(first);
        setFocus();
    }
}
