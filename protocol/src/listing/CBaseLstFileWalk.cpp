// The walk of the listing: the root's rule, then a title and the rule of
// every child whose profile names one.
#include "CBaseLstFile.h"

#include "CBaseRuleListing.h"
#include "ListingTexts.h"

#include "BaseHostMessages.h"

#include "CAppDynamic.h"
#include "CAppException.h"
#include "CAppParamGroup.h"
#include "CAppResources.h"

namespace {

constexpr const char* kLstWalkSource = "CBaseLstFileWalk";
// Used both to create the root's rule and to look up the entry in each child's profile.
const QString kListingKey = QStringLiteral("SYS_LISTING");

} // namespace

void CBaseLstFile::WriteListing(CAppParamGroup* root)
{
    try {
        WalkListing(root);
    } catch (...) {
        // The listing stops where the fault struck; the user is told that it
        // is cut, rather than left with a listing that looks whole.
        const QString reason = CurrentExceptionText();
        SendHostMessage(reason.isEmpty() ? ProtocolString(kInternalErrorText) : reason, 0);
    }
    // Reached after success and after a caught fault alike, so a second call does not list the old
    // children again. The rules stay in m_rules for reuse.
    m_entries.clear();
}

void CBaseLstFile::WalkListing(CAppParamGroup* root)
{
    if (!root || !m_pResources)
        RaiseBadPointer(kLstWalkSource, __LINE__);
    CBaseRuleListing* created = nullptr;
    // Without a rule for the root nothing is listed, its children included.
    if (!m_pResources->CreateRule<CBaseRuleListing>(created, kListingKey, m_pResources->FindProfile(root)))
        return;
    // The root's rule is owned here and not kept in m_rules; it is freed on return or when a fault
    // unwinds.
    const std::unique_ptr<CBaseRuleListing> rootRule(created);
    rootRule->WriteNode(root, this);
    // All entries are made before any child is written, so a child without a profile or with an
    // unknown rule name stops the walk with only the root's part in the file.
    for (CAppKeyPosition position = root->GetStartPosition(); position;) {
        CAppParam* child = root->GetNextPtr(position);
        CAppParamGroup* node = child ? child->GetGroup() : nullptr;
        if (!node)
            RaiseBadPointer(kLstWalkSource, __LINE__);
        if (std::unique_ptr<ST_LISTING_ENTRY> entry = MakeListingEntry(node))
            m_entries.push_back(std::move(entry));
    }
    for (const std::unique_ptr<ST_LISTING_ENTRY>& entry : m_entries) {
        // The title also sets the indent to 2, from which the child's rule starts.
        WriteTitle(EntryTitle(entry->m_pNode), 0);
        entry->m_pRule->WriteNode(entry->m_pNode, this);
    }
}

QString CBaseLstFile::EntryTitle(CAppParamGroup* node)
{
    QString number;
    if (!node->FindFmtValue(QStringLiteral("NEXILANE NUMBER"), number, m_pResources))
        number = QStringLiteral("???");
    const QString device = ProtocolString(kListingDeviceTitleText);
    return device.isEmpty() ? QStringLiteral("Equipment ") + number : device + u' ' + number;
}

std::unique_ptr<ST_LISTING_ENTRY> CBaseLstFile::MakeListingEntry(CAppParamGroup* node)
{
    CAppParamGroup* profile = m_pResources && node ? m_pResources->FindProfile(node) : nullptr;
    if (!profile)
        RaiseBadPointer(kLstWalkSource, __LINE__);
    CAppParam* listing = nullptr;
    // No listing entry means the child is left out, whereas an entry whose name yields no class is
    // a fault below.
    if (!CAppResources::FindWithDefault<CAppParam>(profile, kListingKey, listing) || !listing)
        return nullptr;
    const QString className = CAppDynamic::GetClassByAlias(listing->GetName(), QStringLiteral("Rule "));
    if (className.isEmpty())
        KEL_THROW(QStringLiteral("Rule error on name:%s"), listing->GetName());
    // Nodes of one class share a rule object, so a rule must not carry state from one WriteNode
    // call to the next.
    CBaseRuleListing* rule = m_rules.GetAt(className);
    if (!rule) {
        if (!CAppDynamic::CreateByName<CBaseRuleListing>(rule, className))
            RaiseBadPointer(kLstWalkSource, __LINE__);
        // Frees the rule if a step before the insertion fails; release comes after it because
        // m_rules then owns the rule, and keeping both owners would delete it twice.
        std::unique_ptr<CBaseRuleListing> owned(rule);
        owned->SetProfile(listing);
        owned->SetResources(m_pResources);
        if (!m_rules.InsertAfter(className, owned.get(), nullptr))
            RaiseBadPointer(kLstWalkSource, __LINE__);
        owned.release();
    }
    return std::make_unique<ST_LISTING_ENTRY>(node, rule);
}
