// A device's EDS data around each use of it: the device and the modules of
// its chassis built under the wait window, and stripped again afterwards,
// the edited parameter values kept unless the edit was cancelled.

#include "UserDeviceModel.h"

#include "UserDeviceKeys.h"
#include "UserDeviceQueries.h"
#include "UserParamHelpers.h"
#include "UserTreeWalk.h"

#include "CDlgWaitEds.h"

#include "BaseDllRules.h"
#include "BaseHostMessages.h"
#include "CBaseLnkConfig.h"

#include "CAppParamGroup.h"

#include <QApplication>

#include <memory>

namespace {

constexpr unsigned kAnalyzingText = 11304;
constexpr unsigned kWaitTitleText = 11305;
// Unloading after a cancelled edit, or after a use that only read the data.
constexpr int kDropEdits = 2;

// The wait window while the EDS files are analysed; none without a
// graphical application (a command-line run, a plain test).
class WaitWindow
{
public:
    WaitWindow()
    {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            return;
        m_dialog = std::make_unique<CDlgWaitEds>();
        m_dialog->Create();
        m_dialog->SetTitle(ProtocolString(kWaitTitleText));
    }
    ~WaitWindow()
    {
        if (m_dialog)
            m_dialog->DestroyWindow();
    }
    WaitWindow(const WaitWindow&) = delete;
    WaitWindow& operator=(const WaitWindow&) = delete;

    void Show(int counter, const QString& fileName)
    {
        if (m_dialog)
            m_dialog->SetStatus(KelFormat(ProtocolString(kAnalyzingText), counter, fileName));
    }

private:
    std::unique_ptr<CDlgWaitEds> m_dialog;
};

bool IsLoaded(CAppParamGroup* node)
{
    CAppParam* vendor = nullptr;
    return node->GetAt(devicekeys::kVendorName, vendor) && vendor;
}

// The module's EDS file name; empty when it has none.
QString ModuleFile(CAppParamGroup* module)
{
    QString fileName;
    module->GetValue(userkeys::kEdsFile, fileName);
    return fileName;
}

CAppParamGroup* FullKeywordList()
{
    CBaseLnkConfig* library = GetEquipListLink();
    return ParamAt<CAppParamGroup>(library ? library->GetRootGroup() : nullptr, devicekeys::kFullKeywords);
}

void RemoveGroup(CAppParamGroup* node, const QString& key)
{
    if (ParamAt<CAppParamGroup>(node, key))
        node->RemoveParam(key);
}

// The edited values become the saved ones, unless they are dropped.
void StoreEditedParams(CAppParamGroup* node, int mode)
{
    CAppParam* params = nullptr;
    if (!node->GetAt(devicekeys::kParams, params) || !params)
        return;
    if (mode != kDropEdits) {
        std::unique_ptr<CAppParam> saved(CloneParam(params));
        // A copy that cannot be made keeps the former saved values.
        if (!saved)
            return;
        node->RemoveParam(userkeys::kSavedParams);
        AdoptChild(node, userkeys::kSavedParams, std::move(saved));
    }
    node->RemoveParam(devicekeys::kParams);
}

} // namespace

int LoadDeviceEdsData(CAppParamGroup* device)
{
    if (!device)
        return 0;
    WaitWindow wait;
    if (!IsLoaded(device) && !BuildNodeFromEds(device, device, 0))
        return 0;
    int counter = 0;
    int built = 1;
    ForEachModule(device, [&](CAppParamGroup* module) {
        const QString fileName = ModuleFile(module);
        if (!built || fileName.isEmpty())
            return;
        wait.Show(counter++, fileName);
        if (IsSameEdsFile(module, device) || IsLoaded(module))
            return;
        built = BuildNodeFromEds(module, device, 0);
    });
    return built;
}

int UnloadDeviceEdsData(CAppParamGroup* device, int mode)
{
    CAppParamGroup* keywords = FullKeywordList();
    if (!device || !keywords)
        return 0;
    RemoveEdsSections(keywords, device, mode);
    CAppParam* modular = nullptr;
    if (device->GetAt(devicekeys::kIsModular, modular) && modular)
        device->RemoveParam(devicekeys::kIsModular);
    QString deviceFile;
    if (!FirstChassisGroup(device) || !device->GetValue(userkeys::kEdsFile, deviceFile))
        return 0;
    ForEachModule(device, [&](CAppParamGroup* module) {
        const QString fileName = ModuleFile(module);
        if (!fileName.isEmpty() && fileName != deviceFile)
            RemoveEdsSections(keywords, module, mode);
    });
    return 0;
}

void RemoveEdsSections(CAppParamGroup* keywords, CAppParamGroup* node, int mode)
{
    if (!node)
        return;
    ForEachChildOf(keywords, [&](CAppParam* keyword) {
        if (VariantToInt32(ParamVariant(keyword)) != devicekeys::kSectionKeyword)
            return;
        const QString key = keyword->GetKey();
        if (key.compare(devicekeys::kParams, Qt::CaseInsensitive) == 0)
            StoreEditedParams(node, mode);
        else
            RemoveGroup(node, key);
    });
}
