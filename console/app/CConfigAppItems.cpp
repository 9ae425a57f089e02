// What the application object gives the full item implementation: the wait
// cursor and the protocol library's rack exports.

#include "CConfigApp.h"

#include "CAccessDLL.h"
#include "ItemRecords.h"

#include <QApplication>

void CConfigApp::BeginItemWait()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void CConfigApp::EndItemWait()
{
    QApplication::restoreOverrideCursor();
}

int CConfigApp::IsRackOptimisedTags()
{
    CAccessDLL* binding = m_binding.Current();
    return binding ? binding->UserConfigIsROTS() : 0;
}

int CConfigApp::GetRackSlots(const QString& deviceKey, QList<st_module_elt>& slotList, int& isRackOptimised)
{
    CAccessDLL* binding = m_binding.Current();
    if (!binding)
        return 0;
    QList<void*> records;
    isRackOptimised = 0;
    const int result =
        binding->UserConfigGetROModule(deviceKey.toLatin1().constData(), &records, &isRackOptimised);
    // The records are the console's to delete.
    for (void* record : records) {
        const auto* module = static_cast<const ST_RO_MODULE*>(record);
        slotList.append(
            st_module_elt{module->moduleKey, qint32(module->slotWidth), qint32(module->slotIndex)});
        delete module;
    }
    return result;
}
