/*
 * Gathers the EDS file names used by the configuration tree, stores them as a list in that tree
 * and copies the files from the EDS library into a folder beside the configuration.
 * BackupProjectEds drives it all: it collects the names, writes the list, fills a ".saving" folder
 * and swaps that in by renames. The old copy waits under a ".replaced" name meanwhile, so it can
 * return when the last rename fails. Both helper folders are deleted before use, since leftovers
 * would block mkdir or rename.
 */
#include "UserProjectEds.h"

#include "UserConfigKeys.h"
#include "UserTreeWalk.h"

#include "UserDeviceQueries.h"

#include "CEdsInserter.h"
#include "EdsListXml.h"

#include "BaseDllRules.h"
#include "BaseEdsServices.h"
#include "BaseFolders.h"
#include "BaseHostMessages.h"

#include "CAppFormat.h"
#include "CAppParamEnumSingle.h"
#include "CAppParamGroup.h"
#include "COutputInfoInterface.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace {

using namespace userkeys;

constexpr unsigned kCreateFolderText = 11622;
constexpr unsigned kCopyFileText = 11623;
constexpr unsigned kNotPlainNameText = 11624;
constexpr unsigned kReplaceFolderText = 11625;

const QString kEdsList = QStringLiteral("EDS");
const QString kEdsListPath = QStringLiteral("CHANNEL\\EDS");

// Gives an empty name when the node has no such parameter; AddUniqueName drops empty names, so
// callers need no test of their own.
QString edsFileOf(CAppParamGroup* node)
{
    QString name;
    if (ParamAt<CAppParam>(node, kEdsFile))
        node->GetValue(kEdsFile, name);
    return name;
}

template <typename... Arguments> void reportFailure(unsigned text, const Arguments&... arguments)
{
    SendHostMessage(KelFormat(ProtocolString(text), arguments...), COutputInfoInterface::Error);
}

// A file, folder or link (a dangling one too) at the path.
bool pathExists(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

void storeEdsList(CAppParamGroup* root, const QStringList& names)
{
    auto list = std::make_unique<CAppParamEnumSingle>(kEdsList);
    list->SetKey(kEdsList);
    for (qsizetype index = 0; index < names.size(); ++index)
        list->AddEntry(quint32(index), names.at(index));
    // The old list goes first, so the new one holds only the current names, numbered from 0: two
    // names get entries 0 and 1.
    root->RemoveParam(kEdsListPath);
    AdoptChild(ParamAt<CAppParamGroup>(root, kChannel), kEdsList, std::move(list));
}

// Copies every file into the new folder; false after the message of the
// first that fails.
bool copyInto(const QString& folder, const QStringList& names)
{
    const QString library = GetEdsLibraryPath();
    for (const QString& name : names) {
        if (!IsPlainFileName(name)) {
            reportFailure(kNotPlainNameText, name);
            return false;
        }
        // QFile::copy never overwrites, so the target folder must start empty and the names must
        // be free of duplicates.
        if (!QFile::copy(JoinFolder(library, name), JoinFolder(folder, name))) {
            reportFailure(kCopyFileText, library, ProjectEdsFolder());
            return false;
        }
    }
    return true;
}

// The complete new folder takes the old one's place; on failure the old
// one is put back.
bool swapIn(const QString& fresh, const QString& project)
{
    const QString replaced = project + QStringLiteral(".replaced");
    // QDir::rename fails when the target exists, so a leftover of this name would block moving the
    // old folder aside.
    CEdsInserter::DeletePathSilently(replaced);
    const bool hadFolder = pathExists(project);
    if (hadFolder && !QDir().rename(project, replaced))
        return false;
    if (!QDir().rename(fresh, project)) {
        if (hadFolder)
            QDir().rename(replaced, project);
        return false;
    }
    if (hadFolder)
        CEdsInserter::DeletePathSilently(replaced);
    return true;
}

} // namespace

void AddUniqueName(const QString& name, QStringList& names)
{
    if (!name.isEmpty() && !names.contains(name))
        names.append(name);
}

QStringList CollectProjectEdsNames(CAppParamGroup* root)
{
    QStringList names;
    ForEachChildGroup(root, [&](CAppParamGroup* device) {
        if (device->GetAlias() != kDeviceAlias)
            return;
        AddUniqueName(edsFileOf(device), names);
        CAppParamGroup* chassis = FirstChassisGroup(device);
        if (!chassis)
            return;
        AddUniqueName(edsFileOf(chassis), names);
        // With a device on a.eds, a chassis on b.eds and modules on a.eds, c.eds and c.eds, the
        // result is a.eds, b.eds, c.eds.
        ForEachChildGroup(chassis, [&](CAppParamGroup* module) {
            if (!IsSameEdsFile(module, device))
                AddUniqueName(edsFileOf(module), names);
        });
    });
    return names;
}

QString ProjectEdsFolder()
{
    // No separator is added here, so the configuration path must already end with one.
    return GetConfigPath() + kEdsList;
}

void BackupProjectEds()
{
    CAppParamGroup* root = GetUserConfigRoot();
    // Without a configuration folder there is no project to copy into (and
    // no folder of the working directory is ever taken for it).
    if (!root || GetConfigPath().isEmpty())
        return;
    const QStringList names = CollectProjectEdsNames(root);
    const QString project = ProjectEdsFolder();
    if (names.isEmpty()) {
        root->RemoveParam(kEdsListPath);
        CEdsInserter::DeletePathSilently(project);
        return;
    }
    storeEdsList(root, names);
    const QString fresh = project + QStringLiteral(".saving");
    CEdsInserter::DeletePathSilently(fresh);
    if (!QDir().mkdir(fresh)) {
        reportFailure(kCreateFolderText, project);
        return;
    }
    // copyInto has already reported its own failure, so only the partial folder is removed here;
    // swapIn reports nothing, hence the message in the other branch.
    if (!copyInto(fresh, names))
        CEdsInserter::DeletePathSilently(fresh);
    else if (!swapIn(fresh, project)) {
        reportFailure(kReplaceFolderText, project);
        CEdsInserter::DeletePathSilently(fresh);
    }
}
