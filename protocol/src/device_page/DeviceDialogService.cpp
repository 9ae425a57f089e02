#include "DeviceDialogService.h"

#include "CDlgAddConn.h"
#include "CDlgChooseAdapter.h"
#include "CDlgChooseEDS.h"
#include "CDlgTopicName.h"
#include "DevicePageControlsRegistrations.h"

#include "BaseNeighbours.h"
#include "BaseRegistrations.h"

namespace {

constexpr int kDialogOk = 1;
constexpr int kDialogCancelled = 2;

DeviceDialogRunner& installedRunner()
{
    static DeviceDialogRunner runner;
    return runner;
}

// The dialog, initialised, run by the test's runner or modally.
template <typename Dialog> int runDialog(Dialog& dialog)
{
    if (const DeviceDialogRunner& runner = installedRunner()) {
        dialog.Open();
        return runner(dialog);
    }
    return dialog.DoModal();
}

class DeviceDialogs : public CDeviceDialogService
{
public:
    int RunTopicName(QString& name, quint32 number) override
    {
        CDlgTopicName dialog;
        dialog.m_nNumber = number;
        dialog.m_strName = name;
        if (runDialog(dialog) != kDialogOk || dialog.result() != QDialog::Accepted)
            return kDialogCancelled;
        name = dialog.m_strName;
        return kDialogOk;
    }

    int RunChooseAdapter() override
    {
        CDlgChooseAdapter dialog;
        return runDialog(dialog) == kDialogOk && dialog.result() == QDialog::Accepted ? kDialogOk
                                                                                      : kDialogCancelled;
    }

    int RunAddConnection(CAppParamGroup* owner, CAppParamGroup* chassis, CAppParamGroup* device,
                         CUserParamConnection*& connection) override
    {
        CDlgAddConn dialog;
        dialog.m_pOwner = owner;
        dialog.m_pChassis = chassis;
        dialog.m_pDevice = device;
        connection = nullptr;
        if (runDialog(dialog) != kDialogOk || dialog.result() != QDialog::Accepted)
            return kDialogCancelled;
        connection = dialog.m_pResult;
        return kDialogOk;
    }

    int RunChooseEds(QRNXML_ELEMENT*& entry) override
    {
        CDlgChooseEDS dialog;
        entry = nullptr;
        if (runDialog(dialog) != kDialogOk || dialog.result() != QDialog::Accepted)
            return kDialogCancelled;
        entry = dialog.m_pResult;
        return kDialogOk;
    }

    // The transfer dialogs come with their own pages; until then the
    // transfer hears that its dialog was not shown, as with no service.
    int RunFtp(int mode, FtpDialogFields& fields) override
    {
        (void)mode;
        (void)fields;
        return kDialogCancelled;
    }
};

} // namespace

void InstallDevicePages()
{
    static DeviceDialogs dialogs;
    SetDeviceDialogService(&dialogs);
    AddRowRegistrationSource(&GetDevicePageControlRegistration);
}

void SetDeviceDialogRunner(const DeviceDialogRunner& runner)
{
    installedRunner() = runner;
}
