// What the library load rule does for configurations: the full analysis of
// one device's EDS, the insertion of one file into the library content and
// list, and bringing a configuration's EDS files into the library.

#include "CUserRuleLoadEds.h"

#include "CEdsInserter.h"

#include "CAnalyzeEDS.h"

#include "BaseFolders.h"
#include "BaseHostMessages.h"
#include "CBaseLnkConfig.h"

#include "UserServices.h"

#include "CAppParamEnumSingle.h"
#include "CAppParamGroup.h"
#include "CAppParamValue.h"
#include "CAppResources.h"
#include "CAppTools.h"

#include <QFileInfo>

#include <memory>

namespace {

constexpr unsigned kEdsMissingText = 11173;
constexpr unsigned kParameterMissingText = 11231;
constexpr unsigned kUpdatedText = 11495;
constexpr unsigned kAbsentText = 11496;
constexpr unsigned kNotInLibraryText = 11497;
constexpr unsigned kDifferentDateText = 11564;

// Bits that EntryFlags combines and UpdateEdsFiles tests. A file that is unlisted and missing from
// the library folder but has a configuration copy gets 1 + 4 = 5; one that lacks only its
// configuration copy gets 2.
constexpr quint32 kNotListed = 1;
constexpr quint32 kNoCopy = 2;
constexpr quint32 kNotInFolder = 4;

const char* const kGenericFiles[] = {"QXGeneric.eds", "QXGenericChassis.eds", "QXEMOnly.eds", "QXAdvance.eds",
                                     "QXAdvanceLargeFO.EDS"};

// Ignores case, so qxgeneric.eds matches too. EntryFlags does not mark these names as unlisted,
// even when the list has no entry for them.
bool IsGenericFile(const QString& name)
{
    for (const char* generic : kGenericFiles) {
        if (name.compare(QString::fromLatin1(generic), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The name test comes first and ends the check, so a name that is not a plain file name counts as
// absent and is not joined to the folder path.
bool IsFile(const QString& folder, const QString& name)
{
    return IsPlainFileName(name) && QFileInfo(JoinFolder(folder, name)).isFile();
}

QString ConfigEdsFolder()
{
    return JoinFolder(GetConfigPath(), QStringLiteral("EDS"));
}

// The three tests are independent. The list is searched with chassis 0 and with chassis 1, and a
// hit in either is enough. A name that is not plain gets at least both folder bits, 2 + 4 = 6.
quint32 EntryFlags(const QString& name)
{
    quint32 flags = 0;
    if (!IsGenericFile(name) && !CUserRuleLoadEds::FindEdsListEntry(name, 0) &&
        !CUserRuleLoadEds::FindEdsListEntry(name, 1))
        flags |= kNotListed;
    if (!IsFile(GetEdsLibraryPath(), name))
        flags |= kNotInFolder;
    if (!IsFile(ConfigEdsFolder(), name))
        flags |= kNoCopy;
    return flags;
}

void ReportMissing(const QString& text)
{
    SendHostMessage(text, 0);
    CAppTools::MessageBoxW(text, kBoxOk);
}

// Sets root even when it returns null for a missing list; root itself is null without a
// configuration link.
CAppParamEnumSingle* ConfigurationEdsList(CAppParamGroup*& root)
{
    CBaseLnkConfig* config = GetUserConfigLink();
    root = config ? config->GetRootGroup() : nullptr;
    CAppParamEnumSingle* list = nullptr;
    if (!root || !root->GetAt<CAppParamEnumSingle>(QStringLiteral("CHANNEL\\EDS"), list))
        return nullptr;
    return list;
}

} // namespace

// Works in two passes: the first stores each entry's flags as its data, the second reads them back
// through GetEntry and acts on them. The flags thus describe the state before this run inserts a
// file.
void CUserRuleLoadEds::UpdateEdsFiles()
{
    CAppParamGroup* root = nullptr;
    CAppParamEnumSingle* list = ConfigurationEdsList(root);
    if (!list)
        return;
    for (unsigned index = 0; index < list->GetCount(); ++index) {
        quint32 value = 0;
        QString name;
        list->GetEntry(index, value, name);
        list->SetData(EntryFlags(name), index);
    }
    CAnalyzeEDS analyzer;
    if (!analyzer.Init(CAnalyzeEDS::MODE_FAST))
        return;
    CEdsInserter inserter;
    inserter.SetLoadingMode();
    for (unsigned index = 0; index < list->GetCount(); ++index) {
        quint32 flags = 0;
        QString name;
        list->GetEntry(index, flags, name);
        // Without a configuration copy there is nothing to insert from, so the entry is only
        // reported: flags 6 or 7 as absent, 3 as not in the library. A plain 2 passes silently,
        // because the library already has the file.
        if (flags & kNoCopy) {
            if (flags & kNotInFolder)
                ReportMissing(KelFormat(ProtocolString(kAbsentText), name));
            else if (flags & kNotListed)
                ReportMissing(KelFormat(ProtocolString(kNotInLibraryText), name, GetEdsLibraryPath()));
        } else if (flags & kNotInFolder) {
            AddEdsToLibrary(inserter, analyzer, JoinFolder(ConfigEdsFolder(), name));
        } else {
            const QFileInfo copy(JoinFolder(ConfigEdsFolder(), name));
            const QFileInfo library(JoinFolder(GetEdsLibraryPath(), name));
            // Both copies exist here; differing modification times are only reported and neither
            // file is replaced.
            if (copy.lastModified() != library.lastModified())
                SendHostMessage(KelFormat(ProtocolString(kDifferentDateText), name), 1);
        }
    }
    SendHostMessage(ProtocolString(kUpdatedText), 2);
    if (CBaseLnkConfig* library = m_pLink ? m_pLink : GetEquipListLink()) {
        if (library->GetTreeViewNode().GetTreeCtrl())
            library->OnUserActive();
    }
    CheckConfigurationEds(root);
}

void CUserRuleLoadEds::CheckConfigurationEds(CAppParamGroup* configuration)
{
    CBaseLnkConfig* config = GetUserConfigLink();
    if (!configuration || !config)
        return;
    CAppKeyPosition position = configuration->GetStartPosition();
    for (CAppParam* child = configuration->GetNextPtr(position); child;
         child = configuration->GetNextPtr(position)) {
        if (!child->GetGroup())
            continue;
        QString name;
        if (!config->EdsFileExists(child, name))
            SendHostMessage(KelFormat(ProtocolString(kEdsMissingText), name), 0);
    }
}

CAppParamGroup* CUserRuleLoadEds::LoadItem(QString fileName, CAppParamGroup* group)
{
    if (fileName.isEmpty())
        return nullptr;
    if (!IsPlainFileName(fileName)) {
        SendHostMessage(KelFormat(ProtocolString(kEdsMissingText), fileName), 0);
        return nullptr;
    }
    CAnalyzeEDS analyzer;
    if (!analyzer.Init(CAnalyzeEDS::MODE_FULL))
        return nullptr;
    // Owns only a clone made below, so each early return deletes it. When the caller passes a
    // group this stays empty and the group remains the caller's, also on failure.
    std::unique_ptr<CAppParam> made;
    if (!group) {
        CAppParamGroup* root = LibraryRoot();
        CAppParam* source = nullptr;
        if (!root || !root->GetAt<CAppParam>(QStringLiteral("ETHERNETIP_EDS"), source))
            return nullptr;
        made.reset(CloneParam(source));
        group = made ? made->GetGroup() : nullptr;
        if (!group)
            return nullptr;
    }
    if (!analyzer.Run(JoinFolder(GetEdsLibraryPath(), fileName), group))
        return nullptr;
    group->SetValue<QString>(QStringLiteral("INF_FILE_NAME"), fileName);
    qint32 type = -1;
    group->GetValue<qint32>(QStringLiteral("EDS_TYPE"), type);
    CAppParam* width = nullptr;
    CAppParam* rack = nullptr;
    if (type == 2 && group->GetAt<CAppParam>(QStringLiteral("Modular\\Width"), width) &&
        group->GetAt<CAppParam>(QStringLiteral("Modular\\Rack1"), rack)) {
        // The marker is let go only after SetAt accepts it; a refused one is deleted here.
        auto marker = std::make_unique<CAppParamValue>();
        if (group->SetAt(QStringLiteral("IS_MODULAR"), marker.get()))
            marker.release();
        // The pattern covers the numbered keys that AddChassisModuleGroup makes, so a group that
        // already holds GRP_CHASSISMODULE_12 does not get a second one.
        CAppKeyPosition position = group->GetStartPosition();
        if (!group->GetNextPtr(QStringLiteral("GRP_CHASSISMODULE*"), position))
            AddChassisModuleGroup(group);
    }
    made.release();
    return group;
}

// Clones the template from the configuration's resources and numbers its key from the
// configuration root's auto index: index 12 gives GRP_CHASSISMODULE_12. Without a configuration or
// template the group stays as it is and LoadItem still succeeds.
void CUserRuleLoadEds::AddChassisModuleGroup(CAppParamGroup* group)
{
    CBaseLnkConfig* config = GetUserConfigLink();
    CAppResources* resources = config ? config->GetResources() : nullptr;
    CAppParamGroup* root = config ? config->GetRootGroup() : nullptr;
    CAppParam* source = nullptr;
    if (!resources || !root ||
        !resources->GetAt<CAppParam>(QStringLiteral("SYS_CONST\\GRP_CHASSISMODULE"), source))
        return;
    std::unique_ptr<CAppParam> copy(CloneParam(source));
    if (!copy)
        return;
    if (group->SetAt(KelFormat(QStringLiteral("GRP_CHASSISMODULE_%d"), root->GetAutoIndex()), copy.get()))
        copy.release();
    // Moves on even when SetAt refused the copy, so that number is then skipped.
    root->IncAutoIndex();
}

int CUserRuleLoadEds::AddEdsToLibrary(CEdsInserter& inserter, CAnalyzeEDS& analyzer, const QString& path)
{
    QString text;
    quint8 status = 0;
    CAppParamGroup* inserted = nullptr;
    const int result = inserter.InsertEds(nullptr, path, analyzer, text, status, inserted);
    // Takes over the profile at once, so the failure returns below delete it; inserted remains a
    // plain pointer to the same object.
    std::unique_ptr<CAppParam> profile(inserted);
    if (!result || !profile)
        return 0;
    if (status != CEdsInserter::INSERTED && status != CEdsInserter::INSERTED_WITH_WARNINGS)
        return 0;
    profile->ModifyFlags(CAppParam::FLAG_HIDDEN, 0);
    qint32 type = -1;
    if (!inserted->GetValue<qint32>(QStringLiteral("EDS_TYPE"), type)) {
        OutputParamMessage(KelFormat(ProtocolString(kParameterMissingText), QStringLiteral("EDS_TYPE"),
                                     inserted->GetName(nullptr, 1)),
                           0, inserted);
        return 0;
    }
    CAppParamGroup* root = LibraryRoot();
    CAppParamGroup* files = nullptr;
    if (!root || !root->GetAt<CAppParamGroup>(QStringLiteral("EDS_GROUP"), files) || !files)
        return 0;
    inserted->SetRef(type == 2 ? QStringLiteral("ETHERNETIP") : QStringLiteral("OTHER_EDS"));
    if (!files->SetAt(inserted->GetKey(), inserted, CAppParamGroup::ADD_AUTO_KEY))
        return 0;
    // The library tree owns the profile from here. The list entry follows only now, so a profile
    // the tree refused leaves no File element behind.
    profile.release();
    if (g_pLoadEdsRule)
        g_pLoadEdsRule->AddEdsListEntry(inserted);
    return 1;
}
