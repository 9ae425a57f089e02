/*
 * Opens the property sheet that fits a tree node. The node's alias picks a function that assembles
 * the pages through the factory table; DoModalWithUndo then copies the node, runs the sheet and
 * restores the copy on cancel. The node travels by reference through the whole chain, because that
 * restore may give the caller another pointer or null. A result of kSheetWithoutPages travels back
 * up and makes ShowNodeSheet fall back to the framework's own sheet.
 */
#include "NodeSheetLauncher.h"

#include "CEDSSheet.h"
#include "CHelpPage.h"
#include "CModuleSheet.h"
#include "CNextPrevSheet.h"
#include "DevicePageFactories.h"

#include "COnlineSession.h"
#include "UserConnectionQueries.h"
#include "UserDeviceQueries.h"

#include "BaseDeviceNumbers.h"
#include "BaseDeviceServices.h"
#include "BaseDiagServices.h"
#include "BaseDllRules.h"
#include "BaseEdsServices.h"
#include "BaseGlobalEntry.h"
#include "BaseHostMessages.h"
#include "BaseNeighbours.h"
#include "CBaseLnkConfig.h"

#include "CAppHostInterface.h"
#include "CAppParamGroup.h"
#include "CAppResources.h"
#include "CAppStreamBin.h"
#include "CAppToolsBinStream.h"

#include <memory>

namespace {

constexpr unsigned kCannotCloneText = 11652;
const QString kGenericChassis = QStringLiteral("QXGenericChassis.eds");

NodeSheetRunner& installedSheetRunner()
{
    static NodeSheetRunner runner;
    return runner;
}

int runSheet(CNextPrevSheet& sheet)
{
    if (const NodeSheetRunner& runner = installedSheetRunner())
        return runner(sheet);
    return sheet.DoModal();
}

bool isOnline()
{
    COnlineSession* session = GetOnlineSession();
    return session && session->m_bOnline == 1;
}

// A null node or one without a group gives an empty text, so callers can chain lookups without
// testing each step. intOf does the same with 0.
QString textOf(CAppParam* node, const QString& key)
{
    QString text;
    if (CAppParamGroup* group = node ? node->GetGroup() : nullptr)
        group->GetValue(key, text);
    return text;
}

qint32 intOf(CAppParam* node, const QString& key)
{
    qint32 value = 0;
    if (CAppParamGroup* group = node ? node->GetGroup() : nullptr)
        GetIntByKey(group, key, &value);
    return value;
}

bool hasChild(CAppParam* node, const QString& key)
{
    CAppParam* child = nullptr;
    CAppParamGroup* group = node ? node->GetGroup() : nullptr;
    return group && group->GetAt<CAppParam>(key, child) && child;
}

CAppParamGroup* childGroup(CAppParam* node, const QString& key)
{
    CAppParamGroup* child = nullptr;
    CAppParamGroup* group = node ? node->GetGroup() : nullptr;
    return group && group->GetAt<CAppParamGroup>(key, child) ? child : nullptr;
}

// The device that owns a module: the parent of the module's parent group.
CAppParamGroup* moduleDevice(CAppParam* module)
{
    CAppParamGroup* chassis = module ? module->GetParent() : nullptr;
    return chassis ? chassis->GetParent() : nullptr;
}

CAppParam* itemNode(HTREEITEM item)
{
    CBaseLnkConfig* link = GetUserConfigLink();
    return link && item ? link->GetTreeViewNode().GetItemParam(item) : nullptr;
}

// The pages of a sheet, made by the factories and added in order.
class PageList
{
public:
    PageList(CNextPrevSheet& sheet, CAppResources* resources) : m_sheet(sheet), m_resources(resources) {}
    void Add(const char* className, CAppParam* node, int mode = 1)
    {
        // CreateDevicePage gives null for a class without a factory, and that null is passed
        // straight on to AddPage.
        m_sheet.AddPage(CreateDevicePage(QString::fromLatin1(className), node, m_resources, mode));
    }

private:
    CNextPrevSheet& m_sheet;
    CAppResources* m_resources;
};

// A null pointer and a pointer to a null item both mean that there is nowhere to go in that
// direction.
void setNavigation(CNextPrevSheet& sheet, HTREEITEM* next, HTREEITEM* previous)
{
    sheet.SetHasNext(next && *next ? 1 : 0);
    sheet.SetHasPrevious(previous && *previous ? 1 : 0);
}

// The sheet with the walk's page memory: the remembered page before it
// runs, the sheet's own after.
unsigned runRemembering(CAppParam*& node, CNextPrevSheet& sheet, QString& lastPageClass)
{
    sheet.SetRememberedPage(lastPageClass);
    const unsigned result = DoModalWithUndo(node, sheet);
    // Stored after every outcome, a cancel included, so that the next node's sheet can start from
    // the page last used.
    lastPageClass = sheet.GetRememberedPage();
    return result;
}

unsigned showChannel(CAppParam*& node, CAppResources* resources)
{
    const bool expert = IsExpertMode() == 1;
    CAppParamGroup* general = childGroup(node, QStringLiteral("GEN_GROUP_GENERAL"));
    CAppParamGroup* ethernetIp = childGroup(node, QStringLiteral("GEN_GROUP_ETHERNET_IP"));
    CAppParamGroup* userData = childGroup(node, QStringLiteral("GEN_GROUP_USER_DATA"));
    // All these groups must exist, the EtherNet/IP one only in expert mode. A missing one counts
    // as a cancel and not as a sheet without pages, so the framework's sheet does not open in its
    // place.
    if (!general || !userData || !childGroup(node, QStringLiteral("GEN_GROUP_ETHERNET")) ||
        (expert && !ethernetIp))
        return kSheetCancelled;
    CNextPrevSheet sheet(node->GetName());
    PageList pages(sheet, resources);
    pages.Add("CPageSimpleList", general);
    if (expert)
        pages.Add("CPageSimpleList", ethernetIp);
    pages.Add("CPageSimpleList", userData);
    if (isOnline())
        pages.Add("CPageOnlineInfo", node, 0);
    return DoModalWithUndo(node, sheet);
}

unsigned showSlave(CAppParam*& node, CAppResources* resources, const char* page, HTREEITEM* next,
                   HTREEITEM* previous, QString& lastPageClass)
{
    CEDSSheet sheet(node->GetName());
    setNavigation(sheet, next, previous);
    PageList pages(sheet, resources);
    pages.Add(page, node);
    if (CanShowDiagPage(node))
        pages.Add("CPageDiag", node);
    return runRemembering(node, sheet, lastPageClass);
}

unsigned showModule(CAppParam*& node, CAppResources* resources, HTREEITEM* next, HTREEITEM* previous,
                    QString& lastPageClass)
{
    // Moves the caller's items on to the nearest module that can have a sheet, before the buttons
    // are set: the search may leave a null item, which must disable its button. The caller sees
    // the moved items too.
    if (next)
        FindNavigableItem(next, 1);
    if (previous)
        FindNavigableItem(previous, 0);
    CModuleSheet sheet(node->GetName());
    setNavigation(sheet, next, previous);
    PageList pages(sheet, resources);
    pages.Add("CPageGeneralModule", node);
    pages.Add("CPageConnection", node);
    pages.Add("CPageParamOnline", node);
    if (isOnline())
        pages.Add("CPageOnlineInfo", node, 2);
    if (CanShowDiagPage(node))
        pages.Add("CPageDiag", node);
    pages.Add("CPageEDSInfo", node);
    // Fetched before the run, because a cancel may change node. The device is saved only after OK.
    CAppParamGroup* device = moduleDevice(node);
    const unsigned result = runRemembering(node, sheet, lastPageClass);
    if (result == kSheetOk && device)
        SaveExtended(device, nullptr);
    return result;
}

unsigned showChassisInfos(CAppParam*& node, CAppResources* resources)
{
    CAppParamGroup* device = node->GetParent();
    CEDSSheet sheet(node->GetName());
    PageList pages(sheet, resources);
    // The chassis page works on the parent device, while the EDS page shows this node itself.
    pages.Add("CPageChassis", device);
    pages.Add("CPageEDSInfo", node);
    const unsigned result = DoModalWithUndo(node, sheet);
    if (result == kSheetOk && device)
        SaveExtended(device, nullptr);
    return result;
}

bool isTagOrSlave(CAppParam* node)
{
    if (!node)
        return false;
    // Either the key or the alias may carry the name, so both are compared.
    for (const QString& name : {node->GetKey(), node->GetAlias()})
        if (name == QStringLiteral("TARGET_CLASS_1_TAG") || name == QStringLiteral("SLAVE_EIP"))
            return true;
    return false;
}

unsigned showLibraryDevice(CAppParam*& node, CAppResources* resources, HTREEITEM* next, HTREEITEM* previous,
                           QString& lastPageClass)
{
    CEDSSheet sheet(node->GetName());
    setNavigation(sheet, next, previous);
    // Walking on from a library device stops before a tag or slave, whose sheet is of another
    // kind. Only the forward direction is limited.
    if (next && isTagOrSlave(itemNode(*next)))
        sheet.SetHasNext(0);
    PageList(sheet, resources).Add("CPageEDSInfo", node);
    return runRemembering(node, sheet, lastPageClass);
}

// A modular device off the generic chassis has its chassis page.
bool needsChassisPage(CAppParam* device)
{
    if (!hasChild(device, QStringLiteral("IS_MODULAR")))
        return false;
    // The comparison is exact and case-sensitive. A modular device whose chassis has no readable
    // file name also differs from the generic one, and so gets the page.
    CAppParamGroup* chassis = FirstChassisGroup(device->GetGroup());
    return textOf(chassis, QStringLiteral("INF_FILE_NAME")) != kGenericChassis;
}

unsigned showDevice(CAppParam*& node, CAppResources* resources, int requireChassis, HTREEITEM* next,
                    HTREEITEM* previous, QString& lastPageClass)
{
    CEDSSheet sheet(node->GetName());
    setNavigation(sheet, next, previous);
    PageList pages(sheet, resources);
    pages.Add("CPageDeviceGeneral", node);
    if (needsChassisPage(node)) {
        pages.Add("CPageChassis", node);
        // The requirement takes effect only together with the chassis page; for a device without
        // that page it is dropped.
        if (requireChassis == 1)
            sheet.SetChassisRequired(1);
    }
    pages.Add("CPageConnection", node);
    pages.Add("CPageParamOnline", node);
    if (isOnline())
        pages.Add("CPageOnlineInfo", node, 1);
    pages.Add("CPageOnlineAddress", node);
    if (CanShowDiagPage(node))
        pages.Add("CPageDiag", node);
    pages.Add("CPageEDSInfo", node);
    return runRemembering(node, sheet, lastPageClass);
}

// Library entries and configured devices share one alias, so the key of the resources tells them
// apart.
bool isLibrary(CAppResources* resources)
{
    return resources && resources->GetKey() == QStringLiteral("LIB_TCP");
}

class NodeSheets final : public CNodeSheetService
{
public:
    unsigned ShowNodePropertySheet(CAppParam*& node, CAppResources* resources, int requireChassis,
                                   HTREEITEM* next, HTREEITEM* previous) override
    {
        // This entry point has no page memory to offer: the local one starts empty and is dropped
        // after the call.
        QString lastPageClass;
        return ShowNodeSheet(node, resources, requireChassis, next, previous, lastPageClass);
    }

    unsigned ShowNodeSheet(CAppParam*& node, CAppResources* resources, int requireChassis, HTREEITEM* next,
                           HTREEITEM* previous, QString& lastPageClass) override
    {
        const unsigned result = ShowByAlias(node, resources, requireChassis, next, previous, lastPageClass);
        // A node of another kind, or none of its pages loaded: the framework's own sheet of
        // the node, as without the device pages.
        if (result != kSheetWithoutPages)
            return result;
        return node && resources ? resources->OnProperties(node, nullptr, next, previous) : kSheetCancelled;
    }

    int IsNavigableNode(CAppParam* node) override { return IsNavigableSheetNode(node); }

    unsigned ShowChassisSheet(CAppParam* device, CAppResources* resources) override
    {
        if (!device)
            return kSheetCancelled;
        CEDSSheet sheet(device->GetName());
        sheet.AddPage(
            CreateDevicePage(QStringLiteral("CPageChassis"), device, resources, kChassisOnlyPageMode));
        // The device pointer is a copy here, so a node replaced by the undo does not reach the
        // caller. A sheet without pages becomes a cancel, since this path has no framework sheet
        // to fall back on.
        const unsigned result = DoModalWithUndo(device, sheet);
        return result == kSheetWithoutPages ? kSheetCancelled : result;
    }

private:
    // The order of the tests does not matter, as each alias is distinct. A null node is a cancel,
    // while an unknown alias gives kSheetWithoutPages and so leads to the framework's sheet.
    static unsigned ShowByAlias(CAppParam*& node, CAppResources* resources, int requireChassis,
                                HTREEITEM* next, HTREEITEM* previous, QString& lastPageClass)
    {
        if (!node)
            return kSheetCancelled;
        const QString alias = node->GetAlias();
        if (alias == QStringLiteral("CHANNEL"))
            return showChannel(node, resources);
        if (alias == QStringLiteral("TARGET_CLASS_1_TAG"))
            return showSlave(node, resources, "CPageSlaveClass1Tag", next, previous, lastPageClass);
        if (alias == QStringLiteral("SLAVE_EIP"))
            return showSlave(node, resources, "CPageSlaveGeneral", next, previous, lastPageClass);
        if (alias == QStringLiteral("GRP_MODULE"))
            return showModule(node, resources, next, previous, lastPageClass);
        if (alias == QStringLiteral("CHASSIS_INFOS"))
            return showChassisInfos(node, resources);
        if (alias == QStringLiteral("EQUIPMENT_PROFILE_EIP"))
            return isLibrary(resources)
                       ? showLibraryDevice(node, resources, next, previous, lastPageClass)
                       : showDevice(node, resources, requireChassis, next, previous, lastPageClass);
        return kSheetWithoutPages;
    }
};

} // namespace

void InstallNodeSheets()
{
    static NodeSheets sheets;
    SetNodeSheetService(&sheets);
}

void SetNodeSheetRunner(const NodeSheetRunner& runner)
{
    installedSheetRunner() = runner;
}

// Returns the sheet's result, having put the node back to its earlier state if that result is a
// cancel. After a cancel the caller must use the updated node and be ready for null.
unsigned DoModalWithUndo(CAppParam*& node, CNextPrevSheet& sheet)
{
    if (!node)
        return kSheetCancelled;
    // Tested before the copy is made, so that a sheet that can't run costs nothing and shows no
    // message.
    if (sheet.GetPageCount() == 0)
        return kSheetWithoutPages;
    QString path;
    // The path is taken now, while the node is certain to exist; after a cancel it is the means of
    // finding the node again.
    CAppParamGroup* base = node->GetPath(path);
    std::unique_ptr<CAppToolsBin::Stream> clone;
    {
        // The block ends the wait cursor's life before the message or the sheet appears.
        const kel::detail::WaitCursor wait;
        try {
            clone.reset(CAppStreamBin::CreateUndo(node));
        } catch (...) {
            clone.reset();
        }
    }
    if (!clone) {
        SendHostMessage(ProtocolString(kCannotCloneText), 0);
        return kSheetCancelled;
    }
    const unsigned result = static_cast<unsigned>(runSheet(sheet));
    // Anything but a cancel keeps the edits, and the unique_ptr frees the unused copy.
    if (result != kSheetCancelled)
        return result;
    // The old pointer may no longer be valid after the pages have worked on the tree, so the node
    // is looked up again from its base. If the path no longer leads to a group, node becomes null
    // and nothing is restored. Without a base the old pointer is kept.
    if (base) {
        CAppParamGroup* found = nullptr;
        node = base->GetAt<CAppParamGroup>(path, found) ? found : nullptr;
    }
    if (node) {
        const kel::detail::WaitCursor wait;
        CAppStreamBin::MakeUndo(clone.get(), node);
    }
    return result;
}

// Everything that is not a module passes, null included. A module needs a file name and must sit
// at its connecting slot: CONNECTING_SLOT 3 with MULTIPLE_SLOT 3 gives 1, 3 with 4 gives 0.
int IsNavigableSheetNode(CAppParam* node)
{
    if (!node || node->GetAlias() != QStringLiteral("GRP_MODULE"))
        return 1;
    return !textOf(node, QStringLiteral("INF_FILE_NAME")).isEmpty() &&
                   intOf(node, QStringLiteral("CONNECTING_SLOT")) ==
                       intOf(node, QStringLiteral("MULTIPLE_SLOT"))
               ? 1
               : 0;
}

// The search begins with the given item itself and then follows its siblings, forward or back,
// never entering another level. Items without a node are passed over. On success *item is the item
// found; otherwise it is null and the result is 0. The pointer itself must not be null.
int FindNavigableItem(HTREEITEM* item, int forward)
{
    CBaseLnkConfig* link = GetUserConfigLink();
    CTreeCtrlInterface* tree = link ? link->GetTreeViewNode().GetTreeCtrl() : nullptr;
    HTREEITEM current = *item;
    while (current) {
        if (CAppParam* node = itemNode(current); node && IsNavigableSheetNode(node)) {
            *item = current;
            return 1;
        }
        // Without a tree control there are no siblings to ask for, so the loop ends after the
        // first item.
        current = !tree     ? nullptr
                  : forward ? tree->GetNextSiblingItem(current)
                            : tree->GetPrevSiblingItem(current);
    }
    *item = nullptr;
    return 0;
}

// Outside diagnostic mode the answer is 0 for every node. Slaves and tags then always qualify,
// while modules and devices need configured connections.
int CanShowDiagPage(CAppParam* node)
{
    if (IsDiagnosticMode() != 1 || !node)
        return 0;
    const QString alias = node->GetAlias();
    if (alias == QStringLiteral("SLAVE_EIP") || alias == QStringLiteral("TARGET_CLASS_1_TAG"))
        return 1;
    if (alias == QStringLiteral("GRP_MODULE")) {
        CAppParamGroup* device = moduleDevice(node);
        // A module described by the same EDS file as its device is judged by the device's
        // connections; any other module by its own.
        CAppParam* tested = device && IsSameEdsFile(node, device) ? device : node;
        return HasConfiguredConnections(tested);
    }
    if (alias != QStringLiteral("EQUIPMENT_PROFILE_EIP"))
        return 0;
    if (HasConfiguredConnections(node))
        return 1;
    CAppParamGroup* device = node->GetGroup();
    // The device has no connections of its own at this point, so its chassis are searched for a
    // module that has some. The position is advanced by each GetNextPtr call and must not be reset
    // inside the loop.
    CAppKeyPosition position = device->GetStartPosition();
    while (CAppParam* child = device->GetNextPtr(QStringLiteral("GRP_CHASSISMODULE*"), position)) {
        CAppParamGroup* chassis = child->GetGroup();
        if (!chassis)
            continue;
        QList<CAppParamGroup*> modules;
        BuildSlotModuleArray(modules, chassis);
        // Modules sharing the device's EDS file are left out, since they are judged by the device,
        // which has just failed the test. One other module with connections is enough.
        for (CAppParamGroup* module : modules)
            if (module && !IsSameEdsFile(module, node) && HasConfiguredConnections(module))
                return 1;
    }
    return 0;
}
