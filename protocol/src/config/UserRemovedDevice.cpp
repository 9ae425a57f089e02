/*
 * Takes one device out of the configuration root and can put a copy of it back. The constructor
 * notes key and position, clones the device and removes it; Restore inserts the clone, moves it to
 * the noted position, shows it in the tree and rebuilds the connection nodes.
 */
#include "UserRemovedDevice.h"

#include "BaseConfigModel.h"
#include "BaseDllRules.h"
#include "CBaseLnkConfig.h"

#include "CAppParamGroup.h"
#include "CAppRuleFilter.h"

namespace {

unsigned placeOf(CAppParamGroup* root, CAppParam* device)
{
    // Counts the children before the device: for the third child the result is 2.
    unsigned place = 0;
    CAppKeyPosition position = root ? root->GetStartPosition() : CAppKeyPosition();
    while (position && root->GetNextPtr(position) != device)
        ++place;
    return place;
}

} // namespace

CRemovedConfigDevice::CRemovedConfigDevice(CAppParam* device)
{
    CBaseLnkConfig* config = GetUserConfigLink();
    if (!config || !device)
        return;
    m_key = device->GetKey();
    m_place = placeOf(config->GetRootGroup(), device);
    m_saved.reset(CloneParam(device));
    config->RemoveParam(device);
}

CRemovedConfigDevice::~CRemovedConfigDevice() = default;

CAppParam* CRemovedConfigDevice::Restore()
{
    CBaseLnkConfig* config = GetUserConfigLink();
    CAppParamGroup* root = config ? config->GetRootGroup() : nullptr;
    if (!root || !m_saved)
        return nullptr;
    // m_saved is empty from here on, so a second Restore returns null.
    CAppParam* device = m_saved.release();
    if (!root->SetAt(m_key, device) || device->GetParent() != root) {
        delete device;
        return nullptr;
    }
    // With five children and a kept place of 2 the loop runs for 4 and 3, which makes two moves.
    for (unsigned place = root->GetCount() - 1; place > m_place; --place)
        root->MoveDown(m_key);
    std::unique_ptr<CAppRuleFilter> grouping(config->GetSortRule());
    config->InsertParamInTree(device, grouping.get());
    config->SortChildren(config->ShowParam(device));
    GetConfigModel().RebuildConnectionNodes();
    return device;
}
