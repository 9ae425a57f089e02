/*
 * Runs the network detection command on top of a single stored image of the network tree. The
 * first execution records the tree, later ones play it back before scanning, so results of an
 * earlier scan do not pile up. The stored image is shared by all instances of the rule and lasts
 * until DropNetworkSnapshot.
 */
#include "BaseNetwork.h"

#include "BaseCommandIds.h"
#include "BaseHostMessages.h"
#include "CBaseLnkConfig.h"

#include "CAppResources.h"
#include "CAppStreamBin.h"
#include "CAppToolsBinStream.h"

namespace {

constexpr char kNetworkSource[] = "basenetwork";
constexpr unsigned kDetectionTitleText = 11479;
constexpr quint32 kViewClassBits[] = {0x4, 0x8, 0x10, 0x20};

OwnedPtr<CAppToolsBin::Stream>& snapshot()
{
    static OwnedPtr<CAppToolsBin::Stream> stream;
    return stream;
}

} // namespace

KEL_IMPLEMENT_DYNCREATE(CBaseRuleCommandUpload, CBaseRuleCommand)
KEL_IMPLEMENT_REGISTER(CBaseRuleCommandUpload, u"")

void CBaseRuleCommandUpload::_ResourcesInit(CAppResources* resources)
{
    if (!resources || !resources->CreateProfile(QStringLiteral("CBaseRuleCommandUpload")))
        RaiseBadPointer(kNetworkSource, __LINE__);
}

const CAppDynamic::ST_REGISTRATION& GetUploadRuleRegistration()
{
    static const CAppDynamic::ST_REGISTRATION row = KEL_REGISTRATION_ROW(CBaseRuleCommandUpload);
    return row;
}

void DropNetworkSnapshot()
{
    snapshot().Free();
}

bool HasNetworkSnapshot()
{
    return static_cast<bool>(snapshot());
}

int CBaseRuleCommandUpload::IsDetectionEnabled()
{
    return 1;
}

void CBaseRuleCommandUpload::Detect() {}

int CBaseRuleCommandUpload::OnCommand(CBaseLnkConfig* link)
{
    if (!link)
        RaiseBadPointer(kNetworkSource, __LINE__);
    CAppResources* resources = GetResources();
    if (!resources || !link->GetRootGroup())
        RaiseBadPointer(kNetworkSource, __LINE__);
    CAppParamGroup* profile = resources->FindProfile(link->GetRootGroup());
    // Only bits set in the link's profile are demanded: a profile with 0x4 and 0x10 needs both
    // enabled in the resources, while one with none of the four, or no profile, restricts nothing.
    for (quint32 bit : kViewClassBits) {
        if (profile && profile->IsFlagsEnable(bit) && !resources->IsFlagsEnable(bit))
            return 0;
    }
    // An availability query ends here, before the network tree is touched or a snapshot taken.
    if (!IsCommandExecute())
        return 1;
    CBaseLnkConfig* network = GetNetConfigLink();
    CAppParamGroup* root = network ? network->GetRootGroup() : nullptr;
    if (!root)
        RaiseBadPointer(kNetworkSource, __LINE__);
    if (!snapshot()) {
        snapshot().Reset(CAppStreamBin::CreateUndo(root));
        if (!snapshot())
            RaiseBadPointer(kNetworkSource, __LINE__);
    } else {
        network->GetTreeViewNode().RemoveAll();
        root->RemoveAll();
        // The same stream is read at every later detection, so it has to be rewound first; the
        // root was emptied above so that the playback does not add to old content.
        snapshot()->Seek(0);
        CAppStreamBin::MakeUndo(snapshot().get(), root);
        network->OnUserActive();
    }
    m_progress.Run(ProtocolString(kDetectionTitleText));
    Detect();
    return 1;
}
