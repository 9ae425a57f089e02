/*
 * Keeps one pointer for each optional service and forwards calls to it, with a fallback when none
 * is installed. The pointers live in one function-local static, start as null and are not owned,
 * so an installed service must outlive its use or be replaced by null first. Each call looks its
 * pointer up afresh.
 */
#include "BaseNeighbours.h"

#include "CAppResources.h"

namespace {

struct Services
{
    CNodeSheetService* sheets = nullptr;
    CListingService* listing = nullptr;
    CDeviceDialogService* dialogs = nullptr;
    CDeviceToolsService* tools = nullptr;
};

Services& services()
{
    static Services installed;
    return installed;
}

} // namespace

void SetNodeSheetService(CNodeSheetService* service)
{
    services().sheets = service;
}

CNodeSheetLauncher::CNodeSheetLauncher() = default;
CNodeSheetLauncher::~CNodeSheetLauncher() = default;

unsigned CNodeSheetLauncher::ShowNodePropertySheet(CAppParam*& node, CAppResources* resources,
                                                   int requireChassis, HTREEITEM* next, HTREEITEM* previous)
{
    // An installed service takes over completely, including the handling of a null node; the
    // checks below guard only the framework's sheet.
    if (CNodeSheetService* service = services().sheets)
        return service->ShowNodePropertySheet(node, resources, requireChassis, next, previous);
    if (!node || !resources)
        return kSheetCancelled;
    // The fallback has no use for requireChassis, so that condition is not applied here.
    return resources->OnProperties(node, nullptr, next, previous);
}

int CNodeSheetLauncher::IsNavigableNode(CAppParam* node)
{
    if (CNodeSheetService* service = services().sheets)
        return service->IsNavigableNode(node);
    // Without a service any existing node counts as navigable.
    return node ? 1 : 0;
}

unsigned CNodeSheetLauncher::ShowChassisSheet(CAppParam* device, CAppResources* resources)
{
    CNodeSheetService* service = services().sheets;
    if (!service || !device)
        return kSheetCancelled;
    return service->ShowChassisSheet(device, resources);
}

void SetListingService(CListingService* service)
{
    services().listing = service;
}

void WriteChannelListing(QIODevice* file, CAppResources* resources, int lineWidth, int secondWidth,
                         CAppParamGroup* root)
{
    if (CListingService* service = services().listing)
        service->WriteListing(file, resources, lineWidth, secondWidth, root);
}

FtpDialogFields::~FtpDialogFields()
{
    WipeText(strPassword);
}

void WipeText(QString& text)
{
    // fill() writes into the text's own buffer once it is no longer shared.
    text.fill(QChar(u'\0'));
    text.clear();
}

void SetDeviceDialogService(CDeviceDialogService* service)
{
    services().dialogs = service;
}

CDeviceDialogService* GetDeviceDialogService()
{
    return services().dialogs;
}

void SetDeviceToolsService(CDeviceToolsService* service)
{
    services().tools = service;
}

int CheckChannelBudget(int forSave)
{
    // The answer 1 means within limits, so a missing service does not block the caller.
    return services().tools ? services().tools->CheckChannelBudget(forSave) : 1;
}

void RunDiagnosticCycle()
{
    if (services().tools)
        services().tools->OnDiagnosticCycle();
}

// Atomic because a worker thread writes it while the interface thread reads it.
std::atomic<int> g_bExpMsgBusy{0};
