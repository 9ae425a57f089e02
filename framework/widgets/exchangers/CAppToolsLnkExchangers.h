#pragma once
// The exchangers of a check box, combo box or list: a two-value choice in a
// check box, a choice, a number range and a number unique among sibling
// groups in a combo box, and a group's children in a parameter list.

#include "CAppToolsLnk.h"
#include "KORVO_Kel_export.h"

#include <QByteArray>

class CAppCtrlCheck;
class CAppCtrlCombo;
class CAppCtrlList;
class CAppParamEnumSingle;
class CAppParamGroup;
class CAppParamNumeric;

namespace CAppToolsLnk {

// The choice's value is the check state.
class KORVO_KEL_EXPORT CheckExchEnumSingle : public RuleExchData
{
public:
    // A null control raises "Bad pointer".
    explicit CheckExchEnumSingle(CAppCtrlCheck* control);
    ~CheckExchEnumSingle() override;

    // A parameter that is no single choice raises "Bad pointer".
    void SetParam(CAppParam* param) override;
    int ParamToCtrl() override;
    int CtrlToParam() override;

private:
    CAppCtrlCheck* m_pCtrl;
    CAppParamEnumSingle* m_pParam = nullptr;
};

// One item per entry of the choice, the item data the entry index.
class KORVO_KEL_EXPORT ComboExchEnumSingle : public RuleExchData
{
public:
    explicit ComboExchEnumSingle(CAppCtrlCombo* control);
    ~ComboExchEnumSingle() override;

    void SetParam(CAppParam* param) override;
    int ParamToCtrl() override;
    int CtrlToParam() override;

private:
    CAppCtrlCombo* m_pCtrl;
    CAppParamEnumSingle* m_pParam = nullptr;
};

// One item per number from the minimum up to, not including, the maximum;
// the item data is the number. A reversed range, or one of more than 65536
// numbers, offers nothing.
class KORVO_KEL_EXPORT ComboExchNumeric : public RuleExchData
{
public:
    explicit ComboExchNumeric(CAppCtrlCombo* control);
    ~ComboExchNumeric() override;

    void SetParam(CAppParam* param) override;
    int ParamToCtrl() override;
    int CtrlToParam() override;

private:
    CAppCtrlCombo* m_pCtrl;
    CAppParamNumeric* m_pParam = nullptr;
};

// The numbers of the range that no sibling group uses under the same key,
// and the current one.
class KORVO_KEL_EXPORT ComboExchUniqueNum : public RuleExchData
{
public:
    explicit ComboExchUniqueNum(CAppCtrlCombo* control);
    ~ComboExchUniqueNum() override;

    void SetParam(CAppParam* param) override;
    int ParamToCtrl() override;
    int CtrlToParam() override;
    // One byte per number of the range, 1 where a sibling uses it; 0 when
    // the parameter has no grandparent, no numeric range or a range over
    // 65536 numbers.
    virtual int GetValues(QByteArray& used);

private:
    CAppCtrlCombo* m_pCtrl;
    CAppParam* m_pParam = nullptr;
};

// The list shows the group's children through the list's link, with the
// default filter and no column rule; nothing goes back.
class KORVO_KEL_EXPORT ListExchGroup : public RuleExchData
{
public:
    explicit ListExchGroup(CAppCtrlList* control);
    ~ListExchGroup() override;

    // A parameter that is no group raises "Bad pointer".
    void SetParam(CAppParam* param) override;
    // A list without a link raises "Bad pointer".
    int ParamToCtrl() override;

private:
    CAppCtrlList* m_pCtrl;
    CAppParamGroup* m_pGroup = nullptr;
};

} // namespace CAppToolsLnk
