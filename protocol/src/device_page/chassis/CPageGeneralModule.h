#pragma once
// The "General" page of a chassis module's sheet: the module's name, its
// comment, the slot it moves to (the legal slots of its chassis where it
// fits) and the reset of the real module over the network. The page is
// opened on the module's connecting part; the slot chosen is applied to
// all the module's parts once the sheet ends with OK.

#include "CHelpPage.h"
#include "CModuleSheet.h"

#include <QList>
#include <QPair>
#include <QString>

class CAppParam;
class CAppParamGroup;
class CAppResources;

class CPageGeneralModule : public CHelpPage, public CModuleSlotPage
{
public:
    static constexpr unsigned kDialogId = 20147;
    enum : unsigned {
        IDC_NAME = 11018,
        IDC_COMMENT = 11020,
        IDC_SLOT = 11140,
        IDC_SLOT_LABEL = 11150,
        IDC_RESET = 11151,
    };
    static constexpr int kCommentLimit = 255;

    CPageGeneralModule();
    CPageGeneralModule(CAppParam* module, CAppResources* resources);
    ~CPageGeneralModule() override;

    int OnInitDialog() override;
    int OnSetActive() override;
    int OnKillActive() override;
    int UpdateData(int save) override;

    void OnSlotChosen();
    void OnReset();
    // Moves the module's parts to the slot chosen (OK of the sheet).
    void ApplySlotChange();
    void ApplyModuleSlot() override { ApplySlotChange(); }

    int GetInitialSlot() const { return m_nInitialSlot; }

private:
    template <typename T> T* control(unsigned id) const;
    void FillSlotCombo();
    bool FitsAt(int slot) const;
    CAppParamGroup* EntryAtSlot(int slot, CAppParamGroup* except) const;
    bool IsSameModule(CAppParamGroup* entry) const;
    void MovePart(int from, int to);

    CAppParamGroup* m_pModule = nullptr;
    CAppResources* m_pResources = nullptr;
    CAppParamGroup* m_pChassis = nullptr;
    int m_nInitialSlot = 0;
    int m_nWidth = 1;
    int m_nOffset = 0;
    int m_nIdentity = -1;
    QList<int> m_LegalSlots;
    QList<QPair<CAppParamGroup*, int>> m_SlotTable;
    QString m_strName;
    QString m_strComment;
};
