/*
 * Connects the listing to the rest of the program: the service builds a CBaseLstFile per call and
 * lets it walk the root, and the listing rules' registrations are found by row number. Both take
 * effect through InstallListing.
 */
#include "ListingService.h"

#include "CBaseLstFile.h"
#include "CBaseRuleListing.h"
#include "CUserRuleLstTls.h"
#include "CUserRuleEIPSlaveLst.h"
#include "CUserRuleEtherNetIPLst.h"
#include "CUserRuleMasterLst.h"

#include "BaseNeighbours.h"
#include "BaseRegistrations.h"

#include <QString>

namespace {

class ListingService : public CListingService
{
public:
    void WriteListing(QIODevice* file, CAppResources* resources, int lineWidth, int secondWidth,
                      CAppParamGroup* root) override
    {
        CBaseLstFile listing(file, resources, lineWidth, secondWidth);
        listing.WriteListing(root);
    }
};

struct ListingClass
{
    const char16_t* className;
    const CAppDynamic::ST_REGISTRATION& (*registration)();
};

// The names must equal those in the load rows exactly, case included; a rule left out here gets
// null for its row.
const ListingClass kListingClasses[] = {
    {u"CBaseRuleListing", &GetRuleListingRegistration},
    {u"CUserRuleLstTls", &GetRuleLstTlsRegistration},
    {u"CUserRuleMasterLst", &GetRuleMasterLstRegistration},
    {u"CUserRuleEtherNetIPLst", &GetRuleEtherNetIPLstRegistration},
    {u"CUserRuleEIPSlaveLst", &GetRuleEIPSlaveLstRegistration},
    {u"CUserRuleClass1Tag", &GetRuleClass1TagRegistration},
};

} // namespace

const CAppDynamic::ST_REGISTRATION* GetListingRegistration(int row)
{
    // The row gives a name and the name gives the registration. Rows of another kind or without a
    // name are passed over.
    for (const ST_LOAD_ROW& candidate : GetLoadRows()) {
        if (candidate.m_nKind != ST_LOAD_ROW::REGISTRATION || candidate.m_nRow != row ||
            !candidate.m_lpszName)
            continue;
        const QString name = QString::fromUtf16(candidate.m_lpszName);
        for (const ListingClass& listing : kListingClasses)
            if (name == QString::fromUtf16(listing.className))
                return &listing.registration();
    }
    return nullptr;
}

void InstallListing()
{
    // Static, because only its address is handed over and must stay valid after this function
    // returns.
    static ListingService service;
    SetListingService(&service);
    AddRowRegistrationSource(&GetListingRegistration);
}
