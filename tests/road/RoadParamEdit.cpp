/*
 * Finds an integer parameter that may be edited in a channel's devices, changes it through the
 * protocol library's own editor page, and can read a parameter back by device number and key. Both
 * entry points open the channel, walk the same list of top-level device groups and load a device's
 * EDS data before touching its parameters. The open configuration is reached through the library's
 * global link, so order matters: open, load, use, unload, save after an edit, close. Results go to
 * stdout, failures to stderr with 0 returned.
 */
#include "RoadParamEdit.h"

#include "KorvoProtocolExports.h"

#include "BaseDllRules.h"
#include "BaseGlobalEntry.h"
#include "CBaseLnkConfig.h"
#include "UserDeviceModel.h"
#include "UserParamHelpers.h"
#include "UserParamNumericEIP.h"

#include "CAppCtrlEditNumeric.h"
#include "CAppLnkSheet.h"
#include "CAppPage.h"
#include "CAppParamGroup.h"
#include "CAppResources.h"
#include "CAppSheet.h"
#include "CAppSheetDialog.h"
#include "KelSheetHost.h"

#include <QPushButton>
#include <QTest>

#include <cstdio>

namespace {

constexpr unsigned kOk = 1;
constexpr unsigned kValueId = 13605;
// The EDS descriptor's bits that keep a number from this edit: scaled,
// read-only.
constexpr quint16 kScaling = 0x0004;
constexpr quint16 kReadOnly = 0x0010;

// Returns 0, the failure result of both entry points, so a caller can report and leave in one
// statement.
int Refuse(const char* what)
{
    std::fprintf(stderr, "RoadChannelFixture: %s\n", what);
    return 0;
}

// The devices of the channel: its top groups with a device number.
QList<CAppParamGroup*> ChannelDevices()
{
    QList<CAppParamGroup*> devices;
    CAppParamGroup* root = GetUserConfigLink() ? GetUserConfigLink()->GetRootGroup() : nullptr;
    // Without a configuration or root group the position starts out empty and the list stays
    // empty. GetNextPtr moves the position on, hence no step in the loop header.
    for (CAppKeyPosition position = root ? root->GetStartPosition() : CAppKeyPosition(); position;) {
        CAppParamGroup* child = root->GetNextPtr(position)->GetGroup();
        quint32 number = 0;
        if (child && child->GetValue(QStringLiteral("NEXILANE NUMBER"), number))
            devices.append(child);
    }
    return devices;
}

// The first number of the device's EDS parameters a user may set to its
// other limit; null when none.
CUserParamNumericEIP* EditableNumber(CAppParamGroup* device)
{
    CAppParamGroup* params = nullptr;
    if (!device->GetAt<CAppParamGroup>(QStringLiteral("Params"), params) || !params)
        return nullptr;
    for (CAppKeyPosition position = params->GetStartPosition(); position;) {
        CAppParam* child = params->GetNextPtr(position);
        // The class must match exactly, so derived classes are skipped too; this is what makes the
        // cast below valid.
        if (!child || child->GetRuntimeClass() != CUserParamNumericEIP::GetThisClass())
            continue;
        auto* number = static_cast<CUserParamNumericEIP*>(child);
        if (static_cast<quint32>(number->GetType()) == CAppVariant::VT_R4 ||
            (number->GetDescriptor() & (kScaling | kReadOnly)) ||
            number->IsFlagsEnable(CAppParam::FLAG_HIDDEN))
            continue;
        // Equal limits would leave no second value to type.
        if (number->GetMinValue().ToString() != number->GetMaxValue().ToString())
            return number;
    }
    return nullptr;
}

} // namespace

int EditFirstDeviceParam(int board, int channel, CTreeCtrlInterface* channelTree)
{
    if (!UserConfigOpen(board, channel, 0, channelTree, nullptr))
        return Refuse("UserConfigOpen failed");
    CAppParamGroup* device = nullptr;
    CUserParamNumericEIP* number = nullptr;
    for (CAppParamGroup* candidate : ChannelDevices()) {
        if (!LoadDeviceEdsData(candidate))
            return Refuse("a device's EDS data does not load");
        number = EditableNumber(candidate);
        if (number) {
            device = candidate;
            break;
        }
        // Only the chosen device stays loaded past the loop, since number points into its
        // parameters.
        UnloadDeviceEdsData(candidate, 2);
    }
    if (!number)
        return Refuse("no device of the channel has a number to edit");
    const QString before = ParamVariant(number).ToString();
    // The typed text differs from the current value in every case: with limits 0 and 255, a value
    // of 0 gives 255, while 255 or 7 gives 0.
    const QString typed = before == number->GetMinValue().ToString() ? number->GetMaxValue().ToString()
                                                                     : number->GetMinValue().ToString();

    // The parameter's properties, as its list opens them: the editor page,
    // the other limit typed key by key, OK.
    QString pageClass;
    // Stays false when the script finds no edit field, so that case is refused below as well.
    bool accepted = false;
    CAppHostInterface* former = CAppHostInterface::GetPtr();
    {
        kel::test::ScriptedSheetHost host;
        host.script = [&](CAppSheetDialog& window, CAppSheet& sheet) {
            CAppPage* page = sheet.GetAppPage(0);
            auto* edit = page ? page->findChild<CAppCtrlEditNumeric*>(QString::number(kValueId)) : nullptr;
            if (!edit)
                return;
            pageClass = QString::fromLatin1(sheet.GetPage(0)->GetRuntimeClass()->m_lpszClassName);
            // Emptied first, so that the keys replace the old value instead of adding to it.
            edit->clear();
            QTest::keyClicks(edit, typed);
            accepted = window.GetButton(kOk)->isEnabled();
            window.OnCommand(kOk);
        };
        GetUserConfigLink()->GetResources()->OnProperties(number, nullptr, nullptr, nullptr);
    }
    CAppHostInterface::SetPtr(former);
    if (!accepted)
        return Refuse("the editor page refused the other limit");
    // Read back from the parameter, so the last printed column is what the page stored, not the
    // text typed.
    const QString after = ParamVariant(number).ToString();
    quint32 deviceNumber = 0;
    device->GetValue(QStringLiteral("NEXILANE NUMBER"), deviceNumber);
    // Printed before the save: only the return value tells whether the edit reached the disk.
    std::printf("%u\t%s\t%s\t%s\t%s\t%s\n", deviceNumber, qPrintable(number->GetKey()),
                qPrintable(number->GetName()), qPrintable(pageClass), qPrintable(before), qPrintable(after));
    // The edit kept, as OK on the device's sheet keeps it.
    UnloadDeviceEdsData(device, 1);
    SetModified(1);
    const int saved = UserConfigSave();
    UserConfigClose();
    return saved ? 1 : Refuse("UserConfigSave failed");
}

int PrintDeviceParam(int board, int channel, CTreeCtrlInterface* channelTree, const char* number,
                     const char* key)
{
    if (!UserConfigOpen(board, channel, 0, channelTree, nullptr))
        return Refuse("UserConfigOpen failed");
    int found = 0;
    for (CAppParamGroup* device : ChannelDevices()) {
        quint32 deviceNumber = 0;
        device->GetValue(QStringLiteral("NEXILANE NUMBER"), deviceNumber);
        // Compared as decimal text, so "7" matches device 7 but "007" does not.
        if (QString::number(deviceNumber) != QLatin1String(number))
            continue;
        // Leaves the loop rather than the function, so the configuration is still closed; the
        // caller then gets the not-found result.
        if (!LoadDeviceEdsData(device))
            break;
        CAppParam* param = nullptr;
        if (device->GetAt<CAppParam>(QStringLiteral("Params\\") + QLatin1String(key), param) && param) {
            std::printf("%s\n", qPrintable(ParamVariant(param).ToString()));
            found = 1;
        }
        UnloadDeviceEdsData(device, 2);
        break;
    }
    UserConfigClose();
    return found ? 1 : Refuse("the device's parameter is not found");
}
