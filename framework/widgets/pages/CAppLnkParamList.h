#pragma once
// The ready-made list pages of a group's parameters: the plain list (also
// the base of client list pages), the list whose rows a filter combo box
// chooses, the list with Add, Remove, Move Up and Move Down driven by a
// multi-column rule, and the page of available and configured parameters.

#include "CAppLnkSheet.h"
#include "KORVO_Kel_export.h"

#include <memory>

class CAppCtrlList;
class CAppRuleMultiColumns;

class KORVO_KEL_EXPORT CAppLnkParamList : public CAppLnkSheet
{
    KEL_DECLARE_DYNCREATE(CAppLnkParamList)

public:
    static constexpr unsigned kDialog = 13589;
    static constexpr unsigned kListId = 13605;

    CAppLnkParamList();
    ~CAppLnkParamList() override;

    void OnUserCreate() override;
    int OnUserInit() override;
    void OnUserActive() override;
    int OnUserExit() override;
    int OnUserChange(unsigned controlId) override;
    QString OnUserToolTips(unsigned controlId) override;
    // The filter rule key the next activations fill the list with.
    virtual void SetFilter(const QString& key) { m_strFilter = key; }

    CAppRuleMultiColumns* GetColumnRule() const { return m_pColumns.get(); }

protected:
    // The rule named by "SYS_LIST_0" of the profile (or none), and the
    // list's columns from it.
    void InitColumns(CAppCtrlList* list);
    // Disabled controls and list for a read-only link or group.
    void ApplyReadOnly(CAppParamGroup* group, CAppCtrlList* list);
    bool IsGroupReadOnly(CAppParamGroup* group);

    std::unique_ptr<CAppRuleMultiColumns> m_pColumns;
    QString m_strFilter;

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);
};

// Two lists with the four buttons; nothing fills them.
class KORVO_KEL_EXPORT CAppLnkConfigList : public CAppLnkParamList
{
    KEL_DECLARE_DYNCREATE(CAppLnkConfigList)

public:
    static constexpr unsigned kDialog = 13592;
    static constexpr unsigned kAvailableId = 13512;
    static constexpr unsigned kConfiguredId = 13528;

    CAppLnkConfigList();
    ~CAppLnkConfigList() override;

    void OnUserCreate() override;
    int OnUserInit() override;
    void OnUserActive() override;
    // Asks the validity rule (read-only: accepts); there is no list to end
    // an edit in.
    int OnUserExit() override;
    QString OnUserToolTips(unsigned controlId) override;

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);
};

// The combo box's choice i fills the list under "SYS_FILTER_<i>".
class KORVO_KEL_EXPORT CAppLnkParamListFilter : public CAppLnkSheet
{
    KEL_DECLARE_DYNCREATE(CAppLnkParamListFilter)

public:
    static constexpr unsigned kDialog = 13596;
    static constexpr unsigned kComboId = 13549;
    static constexpr unsigned kFilterLabelId = 13550;

    CAppLnkParamListFilter();
    ~CAppLnkParamListFilter() override;

    void OnUserCreate() override;
    int OnUserInit() override;
    void OnUserActive() override;
    int OnUserChange(unsigned controlId) override;
    QString OnUserToolTips(unsigned controlId) override;

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);

    std::unique_ptr<CAppRuleMultiColumns> m_pColumns;
};

class KORVO_KEL_EXPORT CAppLnkParamListMultiColumns : public CAppLnkSheet
{
    KEL_DECLARE_DYNCREATE(CAppLnkParamListMultiColumns)

public:
    static constexpr unsigned kDialog = 13597;
    static constexpr unsigned kAddId = 13506;
    static constexpr unsigned kRemoveId = 13508;
    static constexpr unsigned kMoveUpId = 13510;
    static constexpr unsigned kMoveDownId = 13511;

    CAppLnkParamListMultiColumns();
    ~CAppLnkParamListMultiColumns() override;

    void OnUserCreate() override;
    int OnUserInit() override;
    void OnUserActive() override;
    int OnUserExit() override;
    int OnUserChange(unsigned controlId) override;
    QString OnUserToolTips(unsigned controlId) override;
    // The four buttons' states from the current row and the rule.
    virtual void SetButtonContext();

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);

    // Runs the button's operation when it is possible.
    void OnButton(unsigned controlId, CAppCtrlList* list);

    std::unique_ptr<CAppRuleMultiColumns> m_pColumns;
};
