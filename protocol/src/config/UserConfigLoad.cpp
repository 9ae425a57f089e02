// The load and the save of the channel configuration.
#include "UserConfig.h"

#include "UserConfigKeys.h"
#include "UserConfigOutput.h"
#include "UserExtendFile.h"
#include "UserProjectEds.h"
#include "UserSaveChecks.h"
#include "UserTreeWalk.h"
#include "UserTwoRpi.h"

#include "BaseDiagServices.h"
#include "BaseDeviceServices.h"
#include "BaseFolders.h"
#include "BaseGlobalEntry.h"
#include "BaseHostMessages.h"
#include "CBaseLnkConfig.h"
#include "BaseProtocolFiles.h"

#include "CAppHostInterface.h"
#include "CAppParamEnumSingle.h"
#include "CAppParamGroup.h"
#include "CAppParamValue.h"
#include "CAppResources.h"
#include "CAppStreamBin.h"
#include "COutputInfoInterface.h"

#include <QFile>
#include <QFileInfo>

#include <memory>

KEL_IMPLEMENT_DYNCREATE(CUserRuleLoadSave, CBaseRuleLoadSave)
KEL_IMPLEMENT_REGISTER(CUserRuleLoadSave, u"Rule Load Save")

namespace {

using namespace userkeys;

constexpr char kSource[] = "userconfig";
constexpr quint32 kProtocolNumber = 156;
constexpr quint32 kBoardTypeWithoutBaudRate = 3;
const QString kBaudRate = QStringLiteral("CHANNEL\\GEN_GROUP_ETHERNET\\ETH_BAUD_RATE");
const QString kActivation = QStringLiteral("CHANNEL\\GEN_GROUP_GENERAL\\GEN_ACTIVATION");
const QString kActivationTitle = QStringLiteral("CHANNEL\\GEN_GROUP_GENERAL\\GEN_ACTIVATION_TITLE");

struct IconRow
{
    const char16_t* name;
    quint32 resource;
};

// RegisterIcons walks this table, so a new icon needs only a row here.
constexpr IconRow kIcons[] = {
    {u"Chassis", 13228},
    {u"EDSModule", 13229},
    {u"ModuleOK", 13230},
    {u"ModuleKO", 13231},
    {u"ModuleRO", 13233},
    {u"DeviceOK", 298},
    {u"DeviceKO", 13232},
    {u"DeviceDisableOK", 13236},
    {u"DeviceDisableKO", 322},
    {u"ModuleDisableOK", 13235},
    {u"ModuleDisableKO", 13234},
    {u"ModuleDisable", 13237},
    {u"IconKO", 301},
    {u"IconOK", 11222},
};

// The stream reads 8-bit strings exactly while one lives.
class EightBitStrings
{
public:
    // The destructor switches to 0 and not to the earlier setting, so two of these must not be
    // nested. It also runs when the load throws, which keeps later reads from staying in 8-bit
    // mode.
    explicit EightBitStrings(bool on) { CAppStreamBin::NonUnicode(on ? 1 : 0); }
    ~EightBitStrings() { CAppStreamBin::NonUnicode(0); }
    EightBitStrings(const EightBitStrings&) = delete;
    EightBitStrings& operator=(const EightBitStrings&) = delete;
};

// The pattern takes the board number, then the channel number: board 1 and channel 0 give
// "EipIOBinV2.10". The folder is joined without a separator, so GetConfigPath has to end in one.
QString channelFile(const char* pattern)
{
    return GetConfigPath() + KelFormat(QString::fromLatin1(pattern), GetBoardNumber(), GetChannelNumber());
}

// The caller owns the returned tree; null means that the file gave none.
CAppParamGroup* readTree(const QString& fileName, bool eightBit)
{
    const EightBitStrings strings(eightBit);
    return CAppStreamBin::Load(fileName);
}

// Looks the parameter up first, so a path that is absent leaves the tree as it is.
void removeIfPresent(CAppParamGroup* root, const QString& path)
{
    CAppParam* param = nullptr;
    if (root->GetAt<CAppParam>(path, param) && param)
        root->RemoveParam(path);
}

} // namespace

void CUserRuleLoadSave::_ResourcesInit(CAppResources* resources)
{
    resources->CreateProfile(QStringLiteral("CUserRuleLoadSave"));
}

const CAppDynamic::ST_REGISTRATION& GetUserLoadSaveRegistration()
{
    static const CAppDynamic::ST_REGISTRATION row = KEL_REGISTRATION_ROW(CUserRuleLoadSave);
    return row;
}

QString CUserRuleLoadSave::ChannelFileName()
{
    return channelFile("EipIOBinV2.%d%d");
}

QString CUserRuleLoadSave::OlderChannelFileName()
{
    return channelFile("EipIOBin.%d%d");
}

// Raises on a missing link, but the resources themselves may still be null, which RegisterIcons
// tests for itself.
CAppResources* CUserRuleLoadSave::LinkResources()
{
    if (!m_pLink)
        RaiseBadPointer(kSource, __LINE__);
    return m_pLink->GetResources();
}

CAppParamGroup* CUserRuleLoadSave::Root()
{
    if (!m_pLink)
        RaiseBadPointer(kSource, __LINE__);
    return m_pLink->GetRootGroup();
}

void CUserRuleLoadSave::RegisterIcons()
{
    CAppResources* resources = LinkResources();
    if (!resources)
        RaiseBadPointer(kSource, __LINE__);
    for (const IconRow& icon : kIcons)
        resources->AddIcon(QString::fromUtf16(icon.name), QString(), icon.resource, 0);
}

// Steps before the channel file is read.
void CUserRuleLoadSave::PrepareLoad()
{
    // Comes first and raises when the link is missing, which is why m_pLink is used below without
    // a test.
    RegisterIcons();
    InitHeaderVersions(LinkResources());
    quint32 maximum = 0;
    // The limit is set only when the resources hold a value for it.
    if (LinkResources()->GetValue(kMaxTargetsAndDevices, maximum))
        SetMaxTargetsAndDevices(maximum);
    SetLastNexilaneNumber(1);
    if (!GetDisplayOption())
        m_pLink->LoadDisplayOption();
    ReadSupportMode();
    LoadBinaryConfiguration();
}

// An older file that exists wins. One that cannot be opened is reported and
// left alone, and the current file is read instead: opening the channel as
// new would let the next save write a default tree over a good file.
CAppParamGroup* CUserRuleLoadSave::ReadChannelTree(bool& older)
{
    const QString olderName = OlderChannelFileName();
    older = QFileInfo::exists(olderName);
    if (older) {
        if (CAppParamGroup* tree = readTree(olderName, true))
            return tree;
        SendHostMessage(
            KelFormat(QStringLiteral("The older channel file %s cannot be opened; the channel file %s "
                                     "is read instead and the older file is kept."),
                      olderName, ChannelFileName()),
            COutputInfoInterface::Error);
        // Tells the caller that the tree is in the current format. Otherwise it would go through
        // the older file's conversions, and ReplaceOlderFiles would delete the file that was just
        // reported as kept.
        older = false;
    }
    return readTree(ChannelFileName(), false);
}

void CUserRuleLoadSave::Load()
{
    PrepareLoad();
    bool older = false;
    // Holds the tree until it is released to the link in ApplyLoadedTree. When neither file gives
    // a tree, the link keeps the root it already has, and that root is marked as new.
    std::unique_ptr<CAppParamGroup> tree(ReadChannelTree(older));
    if (tree)
        ApplyLoadedTree(tree.release(), older);
    else
        MarkNewConfiguration(Root());
    // Runs for loaded and new trees alike. After a migration the channel file is already written
    // by now, so what these two calls change in the tree reaches the file only at the next save.
    ApplyModuleAddressAndBoard(Root());
    ApplySettings(Root());
}

void CUserRuleLoadSave::ApplyLoadedTree(CAppParamGroup* tree, bool older)
{
    // The link must have the tree before anything else, because WriteChannelFile saves the link's
    // root and not this pointer.
    m_pLink->SetRootGroup(tree);
    if (older) {
        ConvertComments(tree);
        MarkEdsTextsUntranslated(tree);
        SetOnlineAddressAliases(tree);
    }
    ApplyFixUps(tree);
    // Stays last so that the new file holds both the conversions and the fix-ups. For a current
    // file the fix-ups remain in memory until the user saves.
    if (older)
        ReplaceOlderFiles();
}

void CUserRuleLoadSave::ApplyFixUps(CAppParamGroup* root)
{
    // Here the constant serves as a key directly under the root; the loop below compares it with
    // the children's aliases, so local slaves under other keys stay and are fixed.
    removeIfPresent(root, kLocalSlaveAlias);
    CAppParamGroup* channel = nullptr;
    CAppParam* marker = nullptr;
    // A channel without the marker is taken for one from before the two-RPI layout. A tree that
    // has the marker is not migrated again.
    if (root->GetAt<CAppParamGroup>(kChannel, channel) && channel &&
        !channel->GetAt<CAppParam>(kTwoRpiMarker, marker))
        MigrateToTwoRpi(root);
    removeIfPresent(root, kActivation);
    removeIfPresent(root, kActivationTitle);
    // GetNextPtr moves the position on before the child is changed, and the fix-ups work inside
    // the child, so the walk over the root's list is not disturbed.
    for (CAppKeyPosition position = root->GetStartPosition(); position;) {
        CAppParam* child = root->GetNextPtr(position);
        CAppParamGroup* group = child ? child->GetGroup() : nullptr;
        if (!group)
            continue;
        if (child->GetAlias() == kGenericDeviceAlias)
            FixGenericDevice(group);
        if (child->GetAlias() == kLocalSlaveAlias)
            FixLocalSlave(group);
    }
}

void CUserRuleLoadSave::FixGenericDevice(CAppParamGroup* device)
{
    for (const char* key : {"NET_TEXT_DHCP", "NET_ENABLE_DHCP", "NET_DHCP_TYPE"})
        removeIfPresent(device, QString::fromLatin1(key));
    // These two parameters stay in the tree and only have their hidden flag changed, the opposite
    // of the call for the baud rate in ApplyModuleAddressAndBoard.
    for (const char* key : {"NET_HOST", "NET_MAC_ADDRESS"}) {
        CAppParam* param = nullptr;
        if (device->GetAt<CAppParam>(QString::fromLatin1(key), param) && param)
            param->ModifyFlags(kFlagHidden, 0);
    }
}

void CUserRuleLoadSave::FixLocalSlave(CAppParamGroup* slave)
{
    constexpr unsigned kOutputVariableText = 11834;
    constexpr unsigned kInputVariableText = 11835;
    constexpr unsigned kHeartbeatText = 11836;
    constexpr unsigned kNoText = 11837;
    constexpr unsigned kYesText = 11838;
    const QString heartbeatKey = QStringLiteral("CONFIGURE_HEARTBEAT");
    AddIoVariable(slave, QStringLiteral("OUTPUT_VARIABLE"), ProtocolString(kOutputVariableText));
    AddIoVariable(slave, QStringLiteral("INPUT_VARIABLE"), ProtocolString(kInputVariableText));
    CAppParamEnumSingle* heartbeat = nullptr;
    // An existing heartbeat setting is kept with the user's choice; only a slave without one gets
    // the new parameter.
    if (slave->GetAt<CAppParamEnumSingle>(heartbeatKey, heartbeat) && heartbeat)
        return;
    heartbeat = AdoptChild(slave, heartbeatKey, std::make_unique<CAppParamEnumSingle>());
    if (!heartbeat)
        return;
    heartbeat->SetName(ProtocolString(kHeartbeatText));
    heartbeat->AddEntry(0, ProtocolString(kNoText));
    heartbeat->AddEntry(1, ProtocolString(kYesText));
    // A slave that lacked the setting starts with entry 1, the yes text, which is also its
    // default.
    heartbeat->SetVariant(CAppVariant(quint32(1)));
    heartbeat->SetDefaultValue(1);
}

// The current files are written before any older one goes, so that a
// failed write leaves the older files as they were; an older channel file
// that stays would be read again at the next open, which is reported.
void CUserRuleLoadSave::ReplaceOlderFiles()
{
    // A failed write leaves by exception, so the deletions below are not reached.
    WriteChannelFile();
    SaveBinaryConfiguration();
    const QString olderName = OlderChannelFileName();
    // A failed removal matters only while the file still exists; one that has already gone is not
    // reported.
    if (!QFile::remove(olderName) && QFileInfo::exists(olderName))
        SendHostMessage(
            KelFormat(QStringLiteral("The older channel file %s could not be deleted; it will be read "
                                     "again when the channel is opened."),
                      olderName),
            COutputInfoInterface::Error);
    QFile::remove(m_pLink->GetExtendParamFileName());
}

void CUserRuleLoadSave::MarkNewConfiguration(CAppParamGroup* root)
{
    CAppParamGroup* channel = nullptr;
    CAppParam* marker = nullptr;
    if (!root || !root->GetAt<CAppParamGroup>(kChannel, channel) || !channel ||
        channel->GetAt<CAppParam>(kTwoRpiMarker, marker))
        return;
    // Only the marker's presence counts, so it carries no value. Without it, the next load of the
    // saved file would send this new configuration through MigrateToTwoRpi.
    AdoptChild(channel, kTwoRpiMarker, std::make_unique<CAppParamValue>());
}

void CUserRuleLoadSave::ApplyModuleAddressAndBoard(CAppParamGroup* root)
{
    if (!root)
        return;
    CAppParamGroup* tcpIp = nullptr;
    if (root->GetAt<CAppParamGroup>(kTcpIp, tcpIp) && tcpIp) {
        tcpIp->SetAlias(QStringLiteral("TCPIP_ORVANTA"));
        CAppParamEnumSingle* mode = nullptr;
        // The address mode is set back to 0 at every load, whatever the file held.
        if (tcpIp->GetAt<CAppParamEnumSingle>(QStringLiteral("ADDR_MODE"), mode) && mode)
            mode->SetVariant(CAppVariant(quint32(0)));
    }
    CAppParam* baudRate = nullptr;
    if (root->GetAt<CAppParam>(kBaudRate, baudRate) && baudRate &&
        GetBoardType() == kBoardTypeWithoutBaudRate)
        baudRate->ModifyFlags(0, kFlagHidden);
}

void CUserRuleLoadSave::ApplySettings(CAppParamGroup* root)
{
    UpdateScanTimeAccess(root);
    CopyChannelLimits();
    UpdateLimitAccess();
    ApplyModuleDescription();
    ResetDiagStates();
    SetProtocolNumber(kProtocolNumber);
    ReadDisplaySettings();
}

int CUserRuleLoadSave::WriteChannelFile()
{
    // The wait cursor lasts until the function is left, also by an exception. The return value is
    // 1 in every case, since a failure does not come back as a number.
    const kel::detail::WaitCursor wait;
    CAppStreamBin::Save(Root(), ChannelFileName(), nullptr);
    return 1;
}

int CUserRuleLoadSave::Save()
{
    if (!CheckBeforeSave())
        return 0;
    BackupProjectEds();
    // The output comes before the channel file, so a failed output returns with the channel file
    // still holding the last saved tree. Any result other than 1 counts as failure.
    if (WriteConfigOutput() != 1)
        return 0;
    return WriteChannelFile();
}

// Save calls this virtual, so a derived rule can replace the checks without touching the order of
// the save.
int CUserRuleLoadSave::CheckBeforeSave()
{
    return RunSaveChecks();
}
