// The device library files of a link object: whether a node's EDS file is
// in the library folder, the device loaded from it, and the copy rule of a
// device kind.
#include "CBaseLnkConfig.h"

#include "BaseDllRules.h"
#include "CFileExistDlg.h"
#include "BaseFolders.h"
#include "BaseHostMessages.h"

#include "CAppHostInterface.h"
#include "CAppResources.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <memory>

namespace {

// A node that carries this key stands for a library file. GetEquipmentParam and GetSelectedForCopy
// load the device from disk when they find it, instead of using the node's own group.
const QString kFileKey = QStringLiteral("INF_FILE_NAME");

// A name that would leave the library folder is no file of it.
bool isPlainFileName(const QString& name)
{
    // Separators are refused anywhere in the name, so "sub/a.eds" and "..\a.eds" both fail, while
    // dots inside a name such as "a.b.eds" are accepted.
    return !name.contains(u'/') && !name.contains(u'\\') && name != QLatin1String(".") &&
           name != QLatin1String("..");
}

// Answers other than these two make LibraryTarget look for a free numbered name. Zero is also the
// value a new series starts with.
constexpr int kAnswerReplace = 0;
constexpr int kAnswerSkip = 3;
constexpr qint64 kCopyChunk = 64 * 1024;

QString canonicalFolder(const QString& folder)
{
    // Qt gives an empty canonical path for a folder that does not exist. The absolute path stands
    // in, so that two missing folders do not compare as equal.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? QFileInfo(folder).absoluteFilePath() : canonical;
}

} // namespace

// The target is replaced only once the whole source is written: a failed
// copy leaves the file that was there.
int CBaseLnkConfig::CopyEdsFile(const QString& source, const QString& target)
{
    kel::detail::WaitCursor wait;
    QFile input(source);
    // QSaveFile writes to a temporary file and renames it over the target in commit(). The early
    // returns below leave without a commit, which discards what was written.
    QSaveFile output(target);
    if (!input.open(QIODevice::ReadOnly) || !output.open(QIODevice::WriteOnly))
        return 0;
    while (!input.atEnd()) {
        const QByteArray chunk = input.read(kCopyChunk);
        if (chunk.isEmpty() && input.error() != QFileDevice::NoError)
            return 0;
        if (output.write(chunk) != chunk.size())
            return 0;
    }
    return output.commit() ? 1 : 0;
}

// The target in the library for the name, or empty when the series skips
// it: an existing file is replaced or the name gets a numbered prefix, as
// the user answers (once per series, or never when not asked).
QString CBaseLnkConfig::LibraryTarget(const QString& library, QString& name)
{
    QString prefix;
    int counter = 1;
    bool first = true;
    for (;;) {
        const QString target = JoinFolder(library, prefix + name);
        if (!QFileInfo::exists(target)) {
            name = prefix + name;
            return target;
        }
        // The question is put at most once per call, on the first clash. With "don't ask" set, the
        // answer remembered from an earlier file of the series decides.
        if (first && !m_bDontAsk) {
            int dontAsk = 0;
            const int answer = AskFileExists(name, dontAsk);
            // A negative answer becomes a skip that also silences the question, so the remaining
            // clashing files of the series are skipped too.
            m_nFileExistAnswer = answer < 0 ? kAnswerSkip : answer;
            m_bDontAsk = answer < 0 ? 1 : dontAsk;
        }
        first = false;
        if (m_nFileExistAnswer == kAnswerReplace) {
            name = prefix + name;
            return target;
        }
        if (m_nFileExistAnswer == kAnswerSkip)
            return QString();
        // The number replaces the former prefix and does not add to it: if "a.eds" and "1_a.eds"
        // exist, the next try is "2_a.eds". The caller gets the prefixed name back through the
        // name argument.
        prefix = QStringLiteral("%1_").arg(counter++);
    }
}

void CBaseLnkConfig::RemoveLibraryNodeOfFile(const QString& name)
{
    // GetNextPtr moves the position on before the child is examined, and the loop returns right
    // after a removal, so the position is not used once the group has changed.
    for (CAppKeyPosition position = m_root ? m_root->GetStartPosition() : nullptr; position;) {
        CAppParam* child = m_root->GetNextPtr(position);
        CAppParamGroup* group = child ? child->GetGroup() : nullptr;
        QString file;
        if (!group || !group->GetValue(kFileKey, file) || file != name)
            continue;
        // RemoveParam raises an error for a parameter that has no tree item, so a child that is
        // not shown is taken out of the root group directly.
        if (m_node.FindParamItem(child))
            RemoveParam(child);
        else
            m_root->RemoveParam(child->GetKey());
        return;
    }
}

void CBaseLnkConfig::AddEquipmentFile(const QString& path, int ask)
{
    if (path.isEmpty()) {
        m_nFileExistAnswer = 0;
        m_bDontAsk = 0;
        return;
    }
    const QFileInfo source(path);
    QString name = source.fileName();
    // A file that already lies in the library folder is not copied and raises no question. It goes
    // straight on to having its node rebuilt.
    const QString library = GetEdsLibraryPath();
    // Folders are the same only as exact canonical paths.
    if (canonicalFolder(source.absolutePath()) != canonicalFolder(library)) {
        if (!ask) {
            // Both values outlast this call. Later files of the series also replace without a
            // question until an empty path resets them.
            m_bDontAsk = 1;
            m_nFileExistAnswer = kAnswerReplace;
        }
        const QString target = LibraryTarget(library, name);
        if (target.isEmpty())
            return;
        CopyEdsFile(path, target);
    }
    // This must follow LibraryTarget, which may have changed the name. Removing the former node
    // first keeps a replaced file from being listed twice.
    RemoveLibraryNodeOfFile(name);
    CAppParamGroup* fileProfile = nullptr;
    if (!m_resources || !m_loadSave ||
        !m_resources->GetAt<CAppParamGroup>(QStringLiteral("EQUIPMENT_FILE"), fileProfile) || !fileProfile)
        return;
    CAppParam* node = m_loadSave->AddEquipmentFile(fileProfile, name);
    const HTREEITEM item = node ? m_node.FindParamItem(node) : nullptr;
    if (!item)
        return;
    if (CTreeCtrlInterface* tree = m_node.GetTreeCtrl(); tree && tree->GetParentItem(item))
        tree->SortChildren(tree->GetParentItem(item));
    m_node.SelectItem(item);
}

void CBaseLnkConfig::GetFileFilterText(QString& text)
{
    CAppParamGroup* profile = GetProfile();
    CBaseRuleCommandAdd* created = nullptr;
    if (!profile || !m_resources ||
        !m_resources->CreateRule<CBaseRuleCommandAdd>(created, QStringLiteral("SYS_CMD_ADD"), profile))
        return;
    // The created rule belongs to this method and is freed on return. When no rule can be made,
    // the text is left as the caller passed it.
    std::unique_ptr<CBaseRuleCommandAdd> rule(created);
    rule->GetFileFilter(text);
}

void CBaseLnkConfig::UpdateEdsFiles()
{
    if (m_loadSave)
        m_loadSave->UpdateEdsFiles();
}

int CBaseLnkConfig::EdsFileExists(CAppParam* device, QString& name)
{
    name.clear();
    CAppParamGroup* group = device ? device->GetGroup() : nullptr;
    if (!group)
        return 1;
    group->GetValue(kFileKey, name);
    // A node without a group or a file name has no file that could be missing, so it counts as
    // present. InsertEquipmentNode relies on this to leave such labels unmarked.
    if (name.isEmpty())
        return 1;
    if (!isPlainFileName(name))
        return 0;
    return QFileInfo(JoinFolder(GetEdsLibraryPath(), name)).isFile() ? 1 : 0;
}

int CBaseLnkConfig::EdsFileExists(CAppParam* device)
{
    QString name;
    return EdsFileExists(device, name);
}

CAppParam* CBaseLnkConfig::GetEquipmentParam(CAppParam* node, int* loaded)
{
    if (loaded)
        *loaded = 0;
    CAppParamGroup* group = node ? node->GetGroup() : nullptr;
    QString file;
    if (!group || !group->GetValue(kFileKey, file))
        return group;
    // The flag is raised before the load, so it can be 1 while the result is null. Callers must
    // test the pointer as well.
    if (loaded)
        *loaded = 1;
    CAppParam* device = m_loadSave ? m_loadSave->LoadDevice(file, 0) : nullptr;
    if (!device)
        return nullptr;
    // The caller receives the group, not the device, so a device without one would be unreachable
    // and is deleted here.
    if (!device->GetGroup()) {
        delete device;
        return nullptr;
    }
    return device->GetGroup();
}

CAppParam* CBaseLnkConfig::GetSelectedForCopy(int* loaded)
{
    if (loaded)
        *loaded = 0;
    CAppParam* selected = m_node.GetItemParam(nullptr);
    CAppParamGroup* group = selected ? selected->GetGroup() : nullptr;
    QString file;
    // Outside the library link, or without a file name, the result is the tree's own parameter and
    // must not be deleted. With the flag at 1 it is a fresh load that the caller frees, as
    // WalkStep does.
    if (!IsLibraryLink() || !group || !group->GetValue(kFileKey, file))
        return selected;
    if (loaded)
        *loaded = 1;
    return m_loadSave ? m_loadSave->LoadDevice(file, 0) : nullptr;
}

CBaseRuleCommandCopy* CBaseLnkConfig::GetCopyRule(CAppParam* device)
{
    if (!device || !m_resources)
        return nullptr;
    CAppParamGroup* profile = nullptr;
    try {
        // FindProfile reports a missing profile by throwing, so the exception is turned into the
        // same null result as the other failures.
        profile = m_resources->FindProfile(device);
    } catch (const CAppException&) {
        return nullptr; // a device without a profile has no copy rule
    }
    CBaseRuleCommandCopy* rule = nullptr;
    if (profile)
        m_resources->CreateRule<CBaseRuleCommandCopy>(rule, QStringLiteral("SYS_CMD_COPY"), profile);
    return rule;
}
