/*
 * Reads the protocol description to tell the three links which descriptions they use, and writes
 * the filtered parameters of the configuration to the extended file. Loading catches its faults
 * and reports them to the host, whereas saving lets them pass to the caller. The section that
 * counts is chosen by the current protocol number, so that number has to be set before
 * LoadProtocolXml.
 */
#include "BaseProtocolFiles.h"

#include "BaseDllRules.h"
#include "BaseGlobalEntry.h"
#include "BaseHostMessages.h"
#include "BaseLanguage.h"
#include "CBaseLnkConfig.h"

#include "CAppException.h"
#include "CAppFormat.h"
#include "CAppResources.h"
#include "CAppStreamBin.h"
#include "CAppStreamXML.h"
#include "COutputInfoInterface.h"

#include <memory>

namespace {

constexpr char kProtocolFilesSource[] = "baseglobalentry";
const QString kUnknownName = QStringLiteral("UnKnown");
const QString kRootKey = QString::fromUtf16(kDefaultLibraryRootKey);

QString entryName(CAppParamGroup* section, const QString& key)
{
    // The name starts as the fallback, so a lookup that finds nothing and writes nothing yields
    // "UnKnown" and not an empty name.
    QString name = kUnknownName;
    section->FindName(key, name, nullptr);
    return name;
}

void nameLink(CBaseLnkConfig* link, const QString& name)
{
    if (link)
        link->SetDescriptionName(name);
}

void readProtocolSection(CAppParamGroup* description)
{
    CAppParamGroup* section = nullptr;
    // Protocol number 3, for example, selects the section "PROT_3"; without such a section the
    // links keep their names and the library root key stays.
    const QString key = KelFormat(QStringLiteral("PROT_%u"), GetProtocolNumber());
    if (!description->GetAt<CAppParamGroup>(key, section) || !section)
        return;
    nameLink(GetEquipListLink(), entryName(section, QStringLiteral("SYS_LIBRARY")));
    // Starts from the key in force, so an entry that delivers no value leaves it unchanged; an
    // entry that is present but empty brings back the default key.
    QString rootKey = GetLibraryRootKey();
    section->GetValue(QStringLiteral("SYS_LIBRARY"), rootKey);
    SetLibraryRootKey(rootKey.isEmpty() ? kRootKey : rootKey);
    nameLink(GetUserConfigLink(), entryName(section, QStringLiteral("SYS_CONFIG")));
    nameLink(GetNetConfigLink(), entryName(section, QStringLiteral("SYS_NETWORK")));
}

} // namespace

QString ExtendParamV2Name(quint32 board, quint32 channel)
{
    // Board 0 and channel 1 give "ExtendParamConfV2.01"; the numbers are not padded.
    return KelFormat(QStringLiteral("ExtendParamConfV2.%d%d"), board, channel);
}

void LoadProtocolXml()
{
    try {
        LoadTextDictionary();
        std::unique_ptr<CAppParamGroup> description(
            CAppStreamXML::Load(QStringLiteral("Protocol"), nullptr, kRootKey));
        if (!description)
            RaiseBadPointer(kProtocolFilesSource, __LINE__);
        // Ownership leaves the unique_ptr here, so the section is read through
        // GetProtocolDescription and no longer through the local variable.
        SetProtocolDescription(description.release());
        readProtocolSection(GetProtocolDescription());
    } catch (const CAppException& error) {
        // The fault names the file that could not be read and where.
        SendHostMessage(KelFormat(ProtocolString(kFileCorruptText), QStringLiteral("PROTOCOL.XML")) +
                            error.GetMessageW(),
                        COutputInfoInterface::Error);
    } catch (...) {
        SendHostMessage(KelFormat(ProtocolString(kFileCorruptText), QStringLiteral("PROTOCOL.XML")),
                        COutputInfoInterface::Error);
    }
}

int SaveBinaryConfiguration()
{
    CBaseLnkConfig* link = GetUserConfigLink();
    CAppResources* resources = link ? link->GetResources() : nullptr;
    if (!link || !resources || !link->GetRootGroup())
        RaiseBadPointer(kProtocolFilesSource, __LINE__);
    CAppParamGroup* profile = nullptr;
    resources->GetAt<CAppParamGroup>(QStringLiteral("SYS_CONFIG"), profile);
    CAppRuleParam* rule = nullptr;
    if (profile)
        resources->CreateRule<CAppRuleParam>(rule, QStringLiteral("SYS_FILTER_SAVE"), profile);
    // No profile, or a profile that yields no filter rule, leads to the default filter, which
    // keeps subtrees with a flag 512 parameter. It gets the resources, and the profile if there is
    // one, by hand because CreateRule did not build it.
    if (!rule) {
        auto fallback = std::make_unique<CBaseRuleSave>();
        if (profile)
            fallback->SetProfile(profile);
        fallback->SetResources(resources);
        rule = fallback.release();
    }
    CAppStreamBin::Save(link->GetRootGroup(), link->GetExtendParamV2FileName(), rule);
    return 1;
}
