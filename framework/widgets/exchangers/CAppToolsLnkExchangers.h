#pragma once
// The exchangers of a check box, combo box or list: a two-value choice in a
// check box, a choice, a number range and a number unique among sibling
// groups in a combo box, and a group's children in a parameter list.

#include "CAppToolsLnkParamExch.h"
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
class KORVO_KEL_EXPORT CheckExchEnumSingle : public ParamExch<CAppCtrlCheck, CAppParamEnumSingle>
{
public:
    // A null control raises "Bad pointer".
    explicit CheckExchEnumSingle(CAppCtrlCheck* control);
    ~CheckExchEnumSingle() override;

    // A parameter that is no single choice raises "Bad pointer".
    void SetParam(CAppParam* param) override;
    int ParamToCtrl() override;
    int CtrlToParam() override;
};

// One item per entry of the choice, the item data the entry index.
class KORVO_KEL_EXPORT ComboExchEnumSingle : public ParamExch<CAppCtrlCombo, CAppParamEnumSingle>
{
public:
    explicit ComboExchEnumSingle(CAppCtrlCombo* control);
    ~ComboExchEnumSingle() override;

    void SetParam(CAppParam* param) override;
    int ParamToCtrl() override;
    int CtrlToParam() override;
};

// One item per number from the minimum up to, not including, the maximum;
// the item data is the number. A reversed range, or one of more than 65536
// numbers, offers nothing.
class KORVO_KEL_EXPORT ComboExchNumeric : public ParamExch<CAppCtrlCombo, CAppParamNumeric>
{
public:
    explicit ComboExchNumeric(CAppCtrlCombo* control);
    ~ComboExchNumeric() override;

    void SetParam(CAppParam* param) override;
    int ParamToCtrl() override;
    int CtrlToParam() override;
};

// The numbers of the range that no sibling group uses under the same key,
// and the current one.
class KORVO_KEL_EXPORT ComboExchUniqueNum : public ParamExch<CAppCtrlCombo, CAppParam>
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
};

// The list shows the group's children through the list's link, with the
// default filter and no column rule; nothing goes back.
class KORVO_KEL_EXPORT ListExchGroup : public ParamExch<CAppCtrlList, CAppParamGroup>
{
public:
    explicit ListExchGroup(CAppCtrlList* control);
    ~ListExchGroup() override;

    // A parameter that is no group raises "Bad pointer".
    void SetParam(CAppParam* param) override;
    // A list without a link raises "Bad pointer".
    int ParamToCtrl() override;
};

} // namespace CAppToolsLnk
