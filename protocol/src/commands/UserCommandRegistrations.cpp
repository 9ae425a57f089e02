/*
 * Finds the registration that belongs to a row of the load sequence. The row number leads through
 * the load rows to a class name, and the name leads through a fixed table to a getter, which is
 * called only once its name has matched. Because the name is the link, the order of the table has
 * no effect on the order of registration. The lookup itself is handed to the entry layer as one of
 * its row sources, and a null answer means that the row is not one of these classes.
 */
#include "UserCommandRegistrations.h"

#include "UserCommandRules.h"
#include "UserCopyRules.h"
#include "UserIconRules.h"
#include "UserNetwork.h"
#include "UserNetworkInsert.h"

#include "BaseRegistrations.h"

#include <QString>

namespace {

struct CommandClass
{
    const char16_t* className;
    const CAppDynamic::ST_REGISTRATION& (*registration)();
};

// The names must equal those of the load rows exactly, including case; a row whose name is not
// found here gets null. A new rule needs an entry here as well as a load row of its own.
const CommandClass kCommandClasses[] = {
    {u"CUserRuleOnlineAction", &GetOnlineActionRegistration},
    {u"CUserRuleCommandDelete", &GetDeleteRegistration},
    {u"CUserRuleCommandOption", &GetOptionRegistration},
    {u"CUserRuleCommandDiagnostic", &GetDiagnosticRegistration},
    {u"CUserRuleValueEquipmentIcon", &GetNetEquipmentIconRegistration},
    {u"CUserRuleDeviceIconDiag", &GetDeviceIconDiagRegistration},
    {u"CUserRuleModuleIcon", &GetModuleIconRegistration},
    {u"CUserRuleCommandDeleteAllEdsFile", &GetDeleteAllEdsFileRegistration},
    {u"CUserRuleCommandDeleteEquipmentFile", &GetDeleteEquipmentFileRegistration},
    {u"CUserRuleCommandAdd", &GetAddEdsRegistration},
    {u"CUserRuleEDSManagement", &GetEdsManagementRegistration},
    {u"CUserRuleAddModule", &GetAddModuleRegistration},
    {u"CUserRuleCommandGoOnline", &GetGoOnlineRegistration},
    {u"CUserRuleCommandGoOffline", &GetGoOfflineRegistration},
    {u"CUserRuleCommandGoDownload", &GetGoDownloadRegistration},
    {u"CUserRuleCommandVerify", &GetVerifyRegistration},
    {u"CUserRuleCommandUpload", &GetUploadRegistration},
    {u"CUserNetwork", &GetUserNetworkRegistration},
    {u"CUserRuleNameNetEquipment", &GetNameNetEquipmentRegistration},
    {u"CUserRuleNameNetRoot", &GetNameNetRootRegistration},
    {u"CUserRuleCommandCopyX", &GetCopyXRegistration},
    {u"CUserRuleCommandCopy", &GetCopyRegistration},
    {u"CUserRuleCommandCopyLocalSlaveClass1Tag", &GetCopyLocalSlaveClass1TagRegistration},
    {u"CUserRuleCommandCopyXLocalSlaveClass1Tag", &GetCopyXLocalSlaveClass1TagRegistration},
    {u"CUserRuleCommandCopyEDS", &GetCopyEdsRegistration},
    {u"CUserRuleCommandCopySlave", &GetCopySlaveRegistration},
    {u"CUserRuleCommandCopyTargetClass1Tag", &GetCopyTargetClass1TagRegistration},
    {u"CUserRuleCommandInsertNet", &GetInsertNetRegistration},
    {u"CUserRuleCommandImportNetwork", &GetImportNetworkRegistration},
};

// The kind is tested along with the number, so a row of another kind with the same number is
// passed over. The first match wins.
const ST_LOAD_ROW* commandRow(int row)
{
    for (const ST_LOAD_ROW& candidate : GetLoadRows())
        if (candidate.m_nKind == ST_LOAD_ROW::REGISTRATION && candidate.m_nRow == row)
            return &candidate;
    return nullptr;
}

} // namespace

const CAppDynamic::ST_REGISTRATION* GetUserCommandRegistration(int row)
{
    const ST_LOAD_ROW* found = commandRow(row);
    // A row may be found and still carry no name; it is answered like an unknown row, before a
    // view is made of the name.
    if (!found || !found->m_lpszName)
        return nullptr;
    const QStringView name(found->m_lpszName);
    for (const CommandClass& command : kCommandClasses)
        if (name == QStringView(command.className))
            return &command.registration();
    return nullptr;
}

void RegisterUserCommandClasses()
{
    AddRowRegistrationSource(&GetUserCommandRegistration);
}
