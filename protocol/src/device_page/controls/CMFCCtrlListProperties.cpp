// The properties of the device pages' parameter list: one sheet for a walk
// through the rows with Previous and Next.
#include "CMFCCtrlList.h"

#include "CAppException.h"
#include "CAppParam.h"
#include "CAppResources.h"
#include "CAppSheet.h"

namespace {

constexpr quint32 kPropertiesFlagReadOnly = 0x2;
constexpr quint32 kPropertiesFlagNotEditable = 0x40;
constexpr unsigned kPropertiesOk = 1;
constexpr unsigned kPropertiesCancelled = 2;
constexpr unsigned kPropertiesPrevious = 500;
constexpr unsigned kPropertiesNext = 501;

} // namespace

int CMFCCtrlList::CanOpenProperties(CAppParam* param)
{
    if (!param)
        return 0;
    // The connection path opens its own editor, read-only or not.
    if (param->GetKey() == u"EXP_CONN_PATH")
        return 1;
    if (param->IsFlagsEnable(kPropertiesFlagReadOnly) || param->IsFlagsEnable(kPropertiesFlagNotEditable) ||
        !m_pResources)
        return 0;
    try {
        return m_pResources->IsProperties(param, nullptr);
    } catch (const CAppException&) {
        return 0; // a parameter without a profile has no properties
    }
}

unsigned CMFCCtrlList::OpenProperties(CAppParam* param, CAppSheet* sheet, int row)
{
    if (!param || !m_pResources)
        return kPropertiesCancelled;
    // The resources open the developer's debug view instead (and answer 2)
    // when a developer holds the left Shift key.
    const unsigned result = m_pResources->OnProperties(param, sheet, nullptr, nullptr);
    if (result != kPropertiesCancelled)
        AfterChange(param, row);
    return result;
}

void CMFCCtrlList::OnProperties()
{
    if (Inert())
        return;
    WalkProperties(GetFirstSelected());
}

void CMFCCtrlList::WalkProperties(int row)
{
    CAppSheet sheet;
    for (;;) {
        CAppParam* param = GetParam(row);
        if (!param || !CanOpenProperties(param)) {
            SelectAndFocus(row);
            setFocus();
            return;
        }
        sheet.EnableNext(CanOpenProperties(GetParam(GetNextItem(row))));
        sheet.EnablePrevious(CanOpenProperties(GetParam(GetPreviousItem(row))));
        const unsigned result = OpenProperties(param, &sheet, row);
        if (result == kPropertiesNext) {
            ++row;
        } else if (result == kPropertiesPrevious) {
            --row;
        } else {
            if (result == kPropertiesOk || result == kPropertiesCancelled) {
                SelectAndFocus(row);
                setFocus();
            }
            return;
        }
    }
}
