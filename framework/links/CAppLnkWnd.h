#pragma once
// The link between a parameter tree and the pages that edit it: the edited
// (user) parameter, its profile, the resources, the page rules named by the
// profiles, the views (one per page window) and the link's own flags. The
// hosting page drives it (OnInit, OnActive, OnChange, OnExit); the controls
// report the user's changes to it. The property pages and the protocol
// library's link objects derive from it.
//
// The operations that touch page windows and controls are built with the
// widgets; this header only names their types.

#include "CAppRuntimeClass.h"
#include "CAppToolsFlags.h"
#include "KORVO_Kel_export.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class CAppCtrlList;
class CAppCtrlStatic;
class CAppCtrlTree;
class CAppParam;
class CAppParamGroup;
class CAppResources;
class CAppRuleCheckParam;
class CAppRuleFilter;
class CAppRuleInitParam;
class CAppRuleMultiColumns;
class CAppSheet;
class QTreeWidgetItem;
class QWidget;

namespace CAppToolsLnk {
class View;
class RuleExchData;
} // namespace CAppToolsLnk

class KORVO_KEL_EXPORT CAppLnkWnd
{
    KEL_DECLARE_ROOT_DYNCREATE(CAppLnkWnd)

public:
    // Bits of the link's flag word.
    enum : quint32 {
        FLAG_READ_ONLY = 0x1,  // the link's pages edit nothing
        FLAG_ACTIVATING = 0x2, // set while a page is being filled
    };

    // The kind of change a list, tree or dump control reports.
    enum EN_OPERATION_TYPE {
        OPERATION_PROPERTIES = 0,
        OPERATION_SELECT = 1,
        OPERATION_BEGIN_EDIT = 2,
        OPERATION_END_EDIT = 3,
    };

    // The ids of the page's description box and parameter name.
    static constexpr unsigned kDescriptionCtrlId = 13515;
    static constexpr unsigned kNameCtrlId = 13516;

    CAppLnkWnd();
    virtual ~CAppLnkWnd();
    CAppLnkWnd(const CAppLnkWnd&) = delete;
    CAppLnkWnd& operator=(const CAppLnkWnd&) = delete;

    // The hooks that derived links override, in their designed order.
    // Creates the views and binds controls and exchangers; nothing here.
    virtual void OnUserCreate();
    // Runs the initialisation rule's InitializePage; 1.
    virtual int OnUserInit();
    // Runs the initialisation rule's ActivePage.
    virtual void OnUserActive();
    // Whether the page may be left; 1 here.
    virtual int OnUserExit();
    // A control of the page changed; 1 accepts the change.
    virtual int OnUserChange(unsigned controlId);
    // Ends the hosting sheet or dialog; nothing here.
    virtual void EndDialog(int result);
    virtual void OnUserBeginMove(unsigned controlId);
    virtual void OnUserEndMove(unsigned controlId);
    virtual void OnUserDelete(unsigned controlId);
    virtual QString OnUserToolTips(unsigned controlId);
    // The text and image of a tree item shown on demand.
    virtual QString OnUserGetNodeName(QTreeWidgetItem* item);
    virtual unsigned OnUserGetNodeIcon(QTreeWidgetItem* item);
    virtual void EnableHelp(int enable);
    // Each setter raises "Bad pointer" for null.
    virtual void SetUserParam(CAppParam* param);
    virtual CAppParam* GetUserParam() const { return m_pUserParam; }
    virtual void SetResources(CAppResources* resources);
    // 0: no own choice of the parameter behind a list cell.
    virtual int GetCustomInPlaceParam(CAppParam*& param, int row, int column, int begin);
    // The sheet was cancelled.
    virtual void OnCancel();
    // Creates the "SYS_INIT" and "SYS_VALID" rules of the profiles.
    virtual void InitRules();
    // Opens the parameter's property sheet: its end code (2 when nothing was
    // shown).
    virtual unsigned OnProperties(CAppParam* param, CAppSheet* sheet);
    virtual int IsProperties(CAppParam* param);
    // 1 when the parameter is not hidden, each view-class bit (4, 8, 16, 32)
    // it carries is carried by the resources too, and the filter, when
    // given, lets it pass; else 0.
    virtual int CanShowParam(CAppParam* param, CAppRuleFilter* filter);
    // A control's content became invalid (1) or valid (0).
    virtual void OnUserError(unsigned controlId, int error);
    virtual void NextCtrl();
    virtual void PrevCtrl();
    virtual void OnUserTimer();
    // The view at GetActiveIndex, or null.
    virtual CAppToolsLnk::View* GetActiveView();
    // 0 here: a sheet link makes a page per view.
    virtual unsigned AddView(unsigned dialogId, const QString& name);
    virtual void SetLinkIndex(unsigned index);
    virtual unsigned GetLinkIndex() const;
    // The list column edited in place when no column rule decides.
    virtual int GetInPlaceColumn();
    // Column titles and cells of a parameter row: name, value, unit.
    virtual void DefaultNameColumn(QStringList& titles);
    virtual void DefaultValueColumn(QStringList& cells, CAppParam* param);
    virtual unsigned GetActiveIndex();

    CAppResources* GetResources() const { return m_pResources; }
    CAppParamGroup* GetProfile() const { return m_pProfile; }
    CAppSheet* GetSheet() const { return m_pSheet.get(); }
    CAppRuleCheckParam* GetRuleValid() const { return m_pRuleValid.get(); }
    CAppRuleInitParam* GetRuleInit() const { return m_pRuleInit.get(); }
    // Raises "Bad pointer" for null.
    void SetProfile(CAppParamGroup* profile);

    void ModifyFlags(quint32 remove, quint32 add) { m_Flags.ModifyFlags(remove, add); }
    int IsFlagsEnable(quint32 mask) const { return m_Flags.IsFlagsEnable(mask) ? 1 : 0; }

    // What the hosting page calls: at window creation (0: failed), at each
    // activation, for each control notification, when it is left (0: the
    // page stays). Each catches every exception.
    int OnInit();
    void OnActive();
    int OnChange(unsigned controlId);
    int OnExit();
    // Copies the controls of the active view into the parameters (not when
    // read-only).
    void RefreshParams();
    int OnClickHelp();
    // Opens the help document of the resources' help folder.
    void RunHelp();

    // Binding. A view on the page window (its index is the count before).
    void _AddView(QWidget* pageWindow);
    // The control takes the place of the page's child whose objectName is
    // the id, and belongs to the view; raises "Subclass error" (deleting
    // the control) when there is no such child.
    QWidget* _AddCtrl(unsigned controlId, QWidget* control);
    // Gives the exchanger the parameter (or its child under the key) and
    // puts it into the active view, which owns it from then on.
    void AddRule(CAppToolsLnk::RuleExchData* exchanger, CAppParam* param, const QString& key);

    // The registered control of class T under the id.
    template <typename T> void GetCtrl(unsigned controlId, T*& control)
    {
        control = dynamic_cast<T*>(_GetRegisteredCtrl(controlId));
        if (!control)
            RaiseNotACtrl();
    }
    void ShowWindow(unsigned controlId, int show);
    void SetWindowTextW(unsigned controlId, const QString& text);
    // Sends "wmReadOnly" to every control of the active view.
    void DisableAllCtrl(int readOnly);
    static void SetReadOnly(QWidget* control, int readOnly);

    // Help text and name of the parameter in the description and name
    // controls (empty for null).
    void SetDescription(CAppParam* param);
    void SetNameValue(const QString& text);
    void SetHelpValue(const QString& text);

    // Lists and trees filled from groups (an empty filter or sort key
    // stands for "SYS_FILTER_0" or "SYS_SORT_0" of the link profile).
    void AddColumn(CAppCtrlList* list, CAppRuleMultiColumns* columns);
    // Raises std::invalid_argument when the row would have no cell.
    void AddItem(CAppCtrlList* list, CAppParam* param, CAppRuleMultiColumns* columns, int unused);
    void SetValue(CAppCtrlList* list, CAppParamGroup* group, CAppRuleMultiColumns* columns,
                  const QString& filterKey);
    void SetValue(CAppCtrlTree* tree, CAppParamGroup* group, const QString& filterKey);
    // Flat mode: each group that references a sibling sits under it, in
    // one folder per sort value; the flat group owns the folders' params.
    void SetValue(CAppCtrlTree* tree, CAppParamGroup* group, CAppParamGroup* flatGroup,
                  const QString& filterKey, const QString& sortKey);
    void ShowGroupInTree(CAppCtrlTree* tree, CAppParamGroup* group, QTreeWidgetItem* parent,
                         CAppRuleFilter* filter, quint32 level);
    QTreeWidgetItem* AddItemFlat(CAppCtrlTree* tree, CAppParamGroup* group, CAppParamGroup* flatGroup,
                                 CAppRuleFilter* filter, CAppRuleFilter* sort);
    // The parameter behind a row or node, or null.
    CAppParam* GetParam(CAppCtrlList* list, int row);
    CAppParam* GetParam(CAppCtrlTree* tree, QTreeWidgetItem* item);
    // A list's report: 1 when handled, 0 when refused or on an exception.
    int OnListChange(unsigned listId, CAppRuleMultiColumns* columns);
    // The property walks through the rows or the sibling nodes.
    void OnListProperties(unsigned listId);
    void OnTreeProperties(unsigned treeId);
    // Opens the cell editor of the parameter's class: 1 when one opened.
    int BeginEditInPlace(CAppCtrlList* list, CAppRuleMultiColumns* columns, CAppParam*& param);
    // Checks and stores the edited text: 1 when stored.
    int EndEditInPlace(CAppCtrlList* list, CAppRuleMultiColumns* columns);

    // 0 when the profile's "SYS_EDIT_RULE" rule refuses the parameter.
    int IsEditable(CAppParam* param);
    // The user parameter as T; another class raises "Bad pointer".
    template <typename T> T* GetUserParamAs()
    {
        T* param = dynamic_cast<T*>(GetUserParam());
        if (!param)
            RaiseBadPointer();
        return param;
    }

protected:
    // For derived links that own a sheet.
    void SetOwnedSheet(std::unique_ptr<CAppSheet> sheet);

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);

    [[noreturn]] static void RaiseBadPointer();
    [[noreturn]] static void RaiseNotACtrl();
    template <typename Rule> void FindPageRule(const QString& key, std::unique_ptr<Rule>& rule);
    // The page's child under the id (raises "Bad pointer" when absent).
    QWidget* _GetDlgItem(unsigned controlId);
    // The same, when it is a control registered on the active view, else
    // null.
    QWidget* _GetRegisteredCtrl(unsigned controlId);
    // The window part of the activation and of the exit.
    void SendToCtrls(int message);
    void ExchangersToCtrls();
    void AttachDescription();
    // The filter or sort rule of the key for one fill, or null.
    std::unique_ptr<CAppRuleFilter> CreateFillRule(const QString& key, const QString& emptyKey);
    CAppParam* InPlaceParam(CAppCtrlList* list, CAppRuleMultiColumns* columns, int begin);
    int StoreInPlace(CAppCtrlList* list, CAppParam* param, CAppRuleCheckParam* rule);
    // Groups being placed by the flat fill that runs (a reference cycle
    // places none of them).
    std::vector<CAppParamGroup*> m_FlatPlacing;

    std::unique_ptr<CAppRuleCheckParam> m_pRuleValid;
    std::unique_ptr<CAppRuleInitParam> m_pRuleInit;
    std::vector<std::unique_ptr<CAppToolsLnk::View>> m_Views;
    CAppParamGroup* m_pProfile = nullptr;
    CAppResources* m_pResources = nullptr;
    CAppParam* m_pUserParam = nullptr;
    CAppTools::Flags m_Flags;
    std::unique_ptr<CAppSheet> m_pSheet;
    // Owned by the link, and by the page while it shows them.
    QPointer<CAppCtrlStatic> m_pDescription;
    QPointer<CAppCtrlStatic> m_pName;
    unsigned m_nLinkIndex = 0;
};
