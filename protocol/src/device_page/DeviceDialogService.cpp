/*
 * Runs the device pages' dialogs for callers that know only the service interface. Each service
 * method builds a dialog on the stack, copies the inputs into its members, runs it, and copies
 * results back only after an accepted run. All runs go through one helper, which takes either the
 * installed runner or the modal loop, so a runner set once applies to every dialog here.
 * InstallDevicePages connects the service, the node sheets and the control registrations.
 */
#include "DeviceDialogService.h"

#include "CDlgAddConn.h"
#include "CDlgChooseAdapter.h"
#include "CDlgChooseEDS.h"
#include "CDlgDuplicate.h"
#include "CDlgDuplicateLocalSlave.h"
#include "CDlgFTP.h"
#include "CDlgSynchroParam.h"
#include "CDlgTopicName.h"
#include "DevicePageControlsRegistrations.h"
#include "NodeSheetLauncher.h"

#include "BaseNeighbours.h"
#include "BaseRegistrations.h"

namespace {

constexpr int kDialogOk = 1;
constexpr int kDialogCancelled = 2;

// A local static is built on first use, so the runner can be set whatever the order in which units
// are initialised. While it is empty, dialogs run modally.
DeviceDialogRunner& installedRunner()
{
    static DeviceDialogRunner runner;
    return runner;
}

// The dialog, initialised, run by the test's runner or modally.
template <typename Dialog> int runDialog(Dialog& dialog)
{
    if (const DeviceDialogRunner& runner = installedRunner()) {
        // Open comes before the runner, which thus receives a dialog that is already set up and
        // can be driven without a modal loop.
        dialog.Open();
        return runner(dialog);
    }
    return dialog.DoModal();
}

// Run, and ended with OK.
template <typename Dialog> bool runAccepted(Dialog& dialog)
{
    // Both answers have to agree: a runner that returns 1 without the dialog having been accepted
    // still counts as a cancel, so no half-filled members are copied out.
    return runDialog(dialog) == kDialogOk && dialog.result() == QDialog::Accepted;
}

class DeviceDialogs : public CDeviceDialogService
{
public:
    // The name goes in as the starting text and comes back edited; a cancel leaves the caller's
    // string untouched.
    int RunTopicName(QString& name, quint32 number) override
    {
        CDlgTopicName dialog;
        dialog.m_nNumber = number;
        dialog.m_strName = name;
        if (!runAccepted(dialog))
            return kDialogCancelled;
        name = dialog.m_strName;
        return kDialogOk;
    }

    int RunChooseAdapter() override
    {
        CDlgChooseAdapter dialog;
        return runAccepted(dialog) ? kDialogOk : kDialogCancelled;
    }

    int RunAddConnection(CAppParamGroup* owner, CAppParamGroup* chassis, CAppParamGroup* device,
                         CUserParamConnection*& connection) override
    {
        CDlgAddConn dialog;
        dialog.m_pOwner = owner;
        dialog.m_pChassis = chassis;
        dialog.m_pDevice = device;
        // Cleared before the run, so a cancel leaves null and not a stale pointer from the caller.
        connection = nullptr;
        if (!runAccepted(dialog))
            return kDialogCancelled;
        connection = dialog.m_pResult;
        return kDialogOk;
    }

    int RunChooseEds(QRNXML_ELEMENT*& entry) override
    {
        CDlgChooseEDS dialog;
        entry = nullptr;
        if (!runAccepted(dialog))
            return kDialogCancelled;
        entry = dialog.m_pResult;
        return kDialogOk;
    }

    int RunFtp(int mode, FtpDialogFields& fields) override
    {
        CDlgFTP dialog;
        dialog.m_nMode = mode;
        dialog.m_fields = fields;
        if (!runAccepted(dialog))
            return kDialogCancelled;
        fields = dialog.m_fields;
        return kDialogOk;
    }

    // The maximum and the instance switch only go in, the count only comes out, and the two
    // increment flags travel both ways.
    int RunDuplicate(DuplicateDialogFields& fields) override
    {
        CDlgDuplicate dialog;
        dialog.m_nMaximum = fields.nMaximum;
        dialog.m_bShowInstances = fields.bShowInstances;
        dialog.m_bIncrementIp = fields.bIncrementIp;
        dialog.m_bIncrementInstances = fields.bIncrementInstances;
        if (!runAccepted(dialog))
            return kDialogCancelled;
        fields.nCount = dialog.m_nCount;
        fields.bIncrementIp = dialog.m_bIncrementIp;
        fields.bIncrementInstances = dialog.m_bIncrementInstances;
        return kDialogOk;
    }

    // The incoming count is not shown to the dialog; it is written only on OK.
    int RunDuplicateLocalSlave(quint32& count, quint32 maximum) override
    {
        CDlgDuplicateLocalSlave dialog;
        dialog.m_nMaximum = maximum;
        if (!runAccepted(dialog))
            return kDialogCancelled;
        count = dialog.m_nCount;
        return kDialogOk;
    }

    int RunSynchroParam(int& choice) override
    {
        CDlgSynchroParam dialog;
        if (!runAccepted(dialog))
            return kDialogCancelled;
        choice = dialog.m_nChoice;
        return kDialogOk;
    }
};

} // namespace

void InstallDevicePages()
{
    // Static, because the service is registered by address and must outlive this call.
    static DeviceDialogs dialogs;
    SetDeviceDialogService(&dialogs);
    InstallNodeSheets();
    AddRowRegistrationSource(&GetDevicePageControlRegistration);
}

void SetDeviceDialogRunner(const DeviceDialogRunner& runner)
{
    installedRunner() = runner;
}
