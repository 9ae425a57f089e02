// The registry store's choice of the item implementation.

#include "ItemChoice.h"

#include "Registry.h"
#include "RegistryDefaults.h"

// Queries the registry anew at each call and answers true only for the DWORD 1; a failed read or
// another type counts as false.
bool IsFullItemsChosen()
{
    using namespace korvo::registry;
    RegistryValue value;
    const QString key = QString::fromUtf16(kSystemKey) + QStringLiteral("\\SYSTEM");
    return queryRegistryValue(key, QString::fromUtf16(kFullItemsValue), value) == RegistryStatus::Ok &&
           value.type == RegistryValueType::Dword && value.number == 1;
}
