/*
 * Moves the kept profiles of a batch into the library's content and its XML list, replacing what
 * stands under the same file name. The library is indexed once by lower-cased name; each profile
 * then displaces its namesakes, is stored in the content group, gets a list entry and is recorded
 * in the index for the rest of the batch. A profile that is not stored is deleted on the way.
 */
#include "EdsLibraryHandOver.h"

#include "EdsWizardBatch.h"

#include "CEdsFileName.h"
#include "CUserRuleLoadEds.h"
#include "EdsListXml.h"

#include "BaseDllRules.h"
#include "BaseGlobalEntry.h"
#include "BaseHostMessages.h"
#include "CBaseLnkConfig.h"

#include "CAppFormat.h"
#include "CAppParamGroup.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>

#include <memory>

namespace {

constexpr unsigned kParameterMissingText = 11231;
constexpr int kNameLimit = 499;

QString FileNameOf(CAppParam* profile)
{
    // Stays empty for a null profile or one without a group.
    QString name;
    CAppParamGroup* group = profile ? profile->GetGroup() : nullptr;
    if (group)
        group->GetValue<QString>(QStringLiteral("INF_FILE_NAME"), name);
    return name;
}

CAppParamGroup* LibraryFiles()
{
    CBaseLnkConfig* library = GetEquipListLink();
    CAppParamGroup* root = library ? library->GetRootGroup() : nullptr;
    CAppParamGroup* files = nullptr;
    if (!root || !root->GetAt<CAppParamGroup>(QStringLiteral("EDS_GROUP"), files))
        return nullptr;
    return files;
}

// The file name of a list entry, lower-cased; empty without one.
QString ListedName(QRNXML_ELEMENT* entry)
{
    const auto listed = EdsAttribute(entry, "FileName", kNameLimit);
    return listed ? FromAnsi(*listed).toLower() : QString();
}

// The library's content and list by file name (case ignored), so that a
// batch of a thousand files does not walk the library once per file.
class ListedFiles
{
public:
    explicit ListedFiles(CAppParamGroup* files) : m_pFiles(files)
    {
        // Keys are kept rather than pointers, because RemoveParam takes the key.
        CAppKeyPosition position = files ? files->GetStartPosition() : CAppKeyPosition();
        while (position) {
            CAppParam* child = files->GetNextPtr(position);
            if (child)
                m_keys[FileNameOf(child).toLower()].append(child->GetKey());
        }
        for (QRNXML_ELEMENT* group = QRNXML_GetFirstChild(g_pEdsList, "List_EDS"); group;
             group = group->next) {
            for (QRNXML_ELEMENT* entry = group->child; entry; entry = entry->next)
                m_entries[ListedName(entry)].append(entry);
        }
    }

    // The profiles and list entries of the name give way to the new
    // profile: one file, one entry.
    void Replace(CAppParamGroup* profile)
    {
        const QString name = FileNameOf(profile).toLower();
        // Entries without a name are indexed under the empty string, so going on would remove all
        // of them.
        if (name.isEmpty())
            return;
        // take() also drops the name from the index, so a later namesake does not remove the same
        // keys or entries again. With "A.EDS" and then "a.eds" in one batch, the second finds only
        // the key that Added recorded for the first.
        for (const QString& key : m_keys.take(name))
            m_pFiles->RemoveParam(key);
        for (QRNXML_ELEMENT* entry : m_entries.take(name))
            QRNXML_RemoveElement(entry, "");
        // An entry this batch appended is not indexed: looked for in full.
        if (m_added.contains(name))
            RemoveEveryEntry(name);
    }
    void Added(CAppParamGroup* profile)
    {
        const QString name = FileNameOf(profile).toLower();
        m_keys[name].append(profile->GetKey());
        m_added.insert(name);
    }

private:
    static void RemoveEveryEntry(const QString& name)
    {
        for (QRNXML_ELEMENT* group = QRNXML_GetFirstChild(g_pEdsList, "List_EDS"); group;
             group = group->next) {
            QRNXML_ELEMENT* entry = group->child;
            while (entry) {
                // Read before the removal, after which the entry's own link can no longer be
                // relied on.
                QRNXML_ELEMENT* next = entry->next;
                if (ListedName(entry) == name)
                    QRNXML_RemoveElement(entry, "");
                entry = next;
            }
        }
    }

    CAppParamGroup* m_pFiles;
    QHash<QString, QStringList> m_keys;
    QHash<QString, QList<QRNXML_ELEMENT*>> m_entries;
    QSet<QString> m_added;
};

void HandOver(ListedFiles& listed, CAppParamGroup* files, std::unique_ptr<CAppParamGroup> profile)
{
    profile->ModifyFlags(CAppParam::FLAG_HIDDEN, 0);
    qint32 type = -1;
    // A profile without a type is reported and left out; the unique_ptr deletes it on return.
    if (!profile->GetValue<qint32>(QStringLiteral("EDS_TYPE"), type)) {
        SendHostMessage(KelFormat(ProtocolString(kParameterMissingText), QStringLiteral("EDS_TYPE"),
                                  profile->GetName(nullptr, 1)),
                        0);
        return;
    }
    profile->SetRef(type == 2 ? QStringLiteral("ETHERNETIP") : QStringLiteral("OTHER_EDS"));
    if (!files)
        return;
    // Has to run before SetAt and AddEdsListEntry, so that it removes only the older namesakes and
    // not the new profile.
    listed.Replace(profile.get());
    if (!files->SetAt(profile->GetKey(), profile.get(), CAppParamGroup::ADD_AUTO_KEY))
        return;
    // Ownership is given up only after SetAt succeeded; on failure the unique_ptr still deletes
    // the profile.
    CAppParamGroup* kept = profile.release();
    if (!g_pLoadEdsRule)
        return;
    g_pLoadEdsRule->AddEdsListEntry(kept);
    listed.Added(kept);
}

} // namespace

void HandOverToLibrary(CEdsWizardBatch& batch, const QList<bool>& kept)
{
    CAppParamGroup* files = LibraryFiles();
    ListedFiles listed(files);
    bool ended = false;
    for (qsizetype index = 0; index < batch.Size(); ++index) {
        // Ownership is taken for every entry, kept or not, so a profile that is not handed over is
        // deleted at the end of its turn. With three profiles and the flags true and false, the
        // first is handed over and the other two are deleted.
        std::unique_ptr<CAppParamGroup> profile(batch.Profile(index));
        // The first null profile ends the handing over, but the loop runs on to delete the
        // profiles behind it.
        ended = ended || !profile;
        if (!ended && index < kept.size() && kept.at(index))
            HandOver(listed, files, std::move(profile));
    }
    // Release and not Clear, which would delete the profiles a second time.
    batch.Release();
}
