#pragma once
// The developer's view of a parameter, a read-only sheet: "Debug List" with
// the parameter's internal fields, "Debug Tree" with the tree below it (a
// group only), "Resources" with the whole resources tree and the icon and
// alias tables, and "Verify", where the developer notes corrections of the
// name and help text, appended to "Verify.txt" when the page is left. The
// properties of any listed parameter open a further debug view on it.

#include "CAppLnkSheet.h"
#include "KORVO_Kel_export.h"

#include <QString>

class KORVO_KEL_EXPORT CAppLnkDebug : public CAppLnkSheet
{
    KEL_DECLARE_DYNCREATE(CAppLnkDebug)

public:
    static constexpr unsigned kListDialog = 13593;
    static constexpr unsigned kTreeDialog = 13594;
    static constexpr unsigned kVerifyDialog = 13607;
    static constexpr unsigned kListId = 13503;
    static constexpr unsigned kTreeId = 13513;
    static constexpr unsigned kNameEditId = 13671;
    static constexpr unsigned kHelpEditId = 13672;
    static constexpr unsigned kNoteEditId = 13673;

    // The visitors that fill the list and the trees from the fields.
    class RecordList;
    class RecordTree;

    // A read-only link without pages yet.
    CAppLnkDebug();
    ~CAppLnkDebug() override;

    void OnUserCreate() override;
    int OnUserInit() override;
    // Fills the page that became active (the Verify page keeps its texts).
    void OnUserActive() override;
    // Leaving the Verify page writes its record.
    int OnUserExit() override;
    // A properties request on the list or a tree opens its parameter.
    int OnUserChange(unsigned controlId) override;
    // A nested debug view on the parameter.
    unsigned OnProperties(CAppParam* param, CAppSheet* sheet) override;
    int IsProperties(CAppParam* param) override;

    // The text of a control of the active page; empty without one.
    QString GetCtrlText(unsigned controlId);
    void SetCtrlText(unsigned controlId, const QString& text);

    // The views of the pages; -1 for a page not shown.
    int GetListView() const { return m_nListView; }
    int GetTreeView() const { return m_nTreeView; }
    int GetResourcesView() const { return m_nResourcesView; }
    int GetVerifyView() const { return m_nVerifyView; }

private:
    friend class CAppDynamic;
    static void _ResourcesInit(CAppResources* resources);

    bool IsActiveView(int view) { return view >= 0 && GetActiveIndex() == static_cast<unsigned>(view); }
    void InitList();
    void InitTree(int sorted);
    void FillList();
    void FillTree(CAppParam* root);
    void FillResources();
    void WriteRecord();

    int m_nListView = -1;
    int m_nTreeView = -1;
    int m_nResourcesView = -1;
    int m_nVerifyView = -1;
};
