/*
 * Shows a parameter's internals on up to four pages. OnUserCreate adds the views and keeps their
 * indexes, and the other handlers compare these with the active index to learn which page they
 * serve. OnUserInit creates the controls of a page, and OnUserActive then fills them by passing a
 * record visitor to the parameter's Serialize. The parameter itself is only read: what is typed on
 * the Verify page goes to a text record when the page is left.
 */
#include "CAppLnkDebug.h"

#include "CAppCtrlList.h"
#include "CAppCtrlTree.h"
#include "CAppDebugLogger.h"
#include "CAppDynamic.h"
#include "CAppEmptyProfile.h"
#include "CAppFormat.h"
#include "CAppLnkDebugRecords.h"
#include "CAppParam.h"
#include "CAppResources.h"
#include "CAppSheet.h"
#include "CAppToolsLnk.h"
#include "CAppVerifyFile.h"
#include "CAppWndTools.h"

#include <QStringList>

namespace {

// The address of a parameter as the list shows it.
QString addressText(const CAppParam* param)
{
    // Pads to at least eight hex digits in capitals: 0x1a2b3c reads "001A2B3C", a null pointer
    // "00000000", and a longer 64-bit address is shown whole.
    return QStringLiteral("%1").arg(reinterpret_cast<quintptr>(param), 8, 16, QChar(u'0')).toUpper();
}

int infoImage(CAppResources* resources)
{
    return resources ? resources->GetImageIndex(QStringLiteral("INFO"), QString()) : 0;
}

} // namespace

KEL_IMPLEMENT_DYNCREATE(CAppLnkDebug, CAppLnkSheet)

CAppLnkDebug::CAppLnkDebug()
{
    ModifyFlags(0, FLAG_READ_ONLY);
}

CAppLnkDebug::~CAppLnkDebug() = default;

void CAppLnkDebug::OnUserCreate()
{
    // The parameter tree and the resources tree use the same dialog and the same control id, so
    // only these view indexes tell the two pages apart. Without a group m_nTreeView stays -1,
    // which IsActiveView never matches.
    m_nListView = static_cast<int>(AddView(kListDialog, QStringLiteral("Debug List")));
    if (GetUserParam() && GetUserParam()->GetGroup())
        m_nTreeView = static_cast<int>(AddView(kTreeDialog, QStringLiteral("Debug Tree")));
    m_nResourcesView = static_cast<int>(AddView(kTreeDialog, QStringLiteral("Resources")));
    m_nVerifyView = static_cast<int>(AddView(kVerifyDialog, QStringLiteral("Verify")));
}

void CAppLnkDebug::InitList()
{
    auto* list = static_cast<CAppCtrlList*>(_AddCtrl(kListId, new CAppCtrlList(1)));
    list->SetLink(this);
    if (GetResources())
        list->SetImageList(GetResources()->GetImageList());
    // Hex and Bin stay empty.
    for (const char* title : {"Name", "Value", "Hex", "Bin"})
        list->AddColumn(QString::fromLatin1(title));
}

// The parameter tree keeps the order in which children are reported (TVI_LAST), while the
// resources tree is sorted.
void CAppLnkDebug::InitTree(int sorted)
{
    auto* tree = new CAppCtrlTree(0, sorted ? CAppCtrlTree::TVI_SORT : CAppCtrlTree::TVI_LAST);
    _AddCtrl(kTreeId, tree);
    tree->SetLink(this);
    if (GetResources())
        tree->SetImageList(GetResources()->GetImageList());
}

int CAppLnkDebug::OnUserInit()
{
    if (IsActiveView(m_nListView)) {
        InitList();
    } else if (IsActiveView(m_nTreeView)) {
        InitTree(0);
    } else if (IsActiveView(m_nResourcesView)) {
        InitTree(1);
    } else if (IsActiveView(m_nVerifyView) && GetUserParam()) {
        // The edits start with the present name and help, so the developer corrects them instead
        // of typing them anew.
        SetCtrlText(kNameEditId, GetUserParam()->GetName());
        SetCtrlText(kHelpEditId, GetUserParam()->GetHelp());
    }
    return 1;
}

// The page rules of the parameter's profile are not run: they are made for
// the parameter's own pages, not for these.
void CAppLnkDebug::OnUserActive()
{
    if (IsActiveView(m_nListView))
        FillList();
    else if (IsActiveView(m_nTreeView))
        FillTree(GetUserParam());
    else if (IsActiveView(m_nResourcesView))
        FillResources();
}

void CAppLnkDebug::FillList()
{
    CAppCtrlList* list = nullptr;
    GetCtrl(kListId, list);
    const int info = infoImage(GetResources());
    // Emptied before the null check, so that a page without a parameter shows no rows of an
    // earlier filling.
    list->RemoveAll();
    CAppParam* param = GetUserParam();
    if (!param)
        return;
    // The fixed rows come first, then Serialize makes the parameter report its own fields to the
    // same visitor. Of the fixed rows only "Parent" carries a parameter as its data. The others
    // carry null, which IsProperties turns down.
    RecordList record(this, list, info);
    record.AddRow(QStringLiteral("this"), kel::widgets::DebugImageOf(GetResources(), param, info), nullptr,
                  addressText(param));
    CAppParam* parent = param->GetParent();
    record.AddRow(QStringLiteral("Parent"), kel::widgets::DebugImageOf(GetResources(), parent, info), parent,
                  addressText(parent));
    record.AddRow(QStringLiteral("BaseClassName"), info, nullptr, param->GetBaseClassName());
    record.AddRow(QStringLiteral("ClassName"), info, nullptr, param->GetClassName());
    record.AddRow(QStringLiteral("Count"), info, nullptr,
                  KelFormat(QStringLiteral("%u"), param->ObjectCount()));
    record.AddRow(QStringLiteral("Sizeof"), info, nullptr,
                  KelFormat(QStringLiteral("%u"), param->ObjectSize()));
    param->Serialize(&record);
}

// A null root leaves the tree empty, since RecordTree::Add ignores it.
void CAppLnkDebug::FillTree(CAppParam* root)
{
    CAppCtrlTree* tree = nullptr;
    GetCtrl(kTreeId, tree);
    tree->RemoveAll();
    RecordTree(this, tree, nullptr).Add(root);
}

void CAppLnkDebug::FillResources()
{
    // This must come first: FillTree empties the tree, and would remove the two tables if they
    // were added before it.
    FillTree(GetResources());
    CAppCtrlTree* tree = nullptr;
    GetCtrl(kTreeId, tree);
    const int info = infoImage(GetResources());
    QTreeWidgetItem* images = tree->AddItem(0, QString(), nullptr, QStringLiteral("ImageList"), info);
    if (GetResources()) {
        const QHash<QString, int>& icons = GetResources()->GetIconMap();
        // Each icon reads as its key and image index, so a key INFO with index 3 gives "INFO (3)",
        // drawn with that same image. The hash has no fixed order of its own.
        for (auto icon = icons.constBegin(); icon != icons.constEnd(); ++icon)
            tree->AddItem(0, QString(), images,
                          KelFormat(QStringLiteral("%s (%u)"), icon.key(), unsigned(icon.value())),
                          icon.value());
    }
    QTreeWidgetItem* aliases = tree->AddItem(0, QString(), nullptr, QStringLiteral("AliasList"), info);
    const QHash<QString, QString> classes = CAppDynamic::GetAliasMap();
    for (auto alias = classes.constBegin(); alias != classes.constEnd(); ++alias)
        tree->AddItem(0, QString(), aliases, KelFormat(QStringLiteral("%s (%s)"), alias.key(), alias.value()),
                      info);
}

int CAppLnkDebug::OnUserChange(unsigned controlId)
{
    if (controlId == kListId)
        OnListProperties(kListId);
    else if (controlId == kTreeId)
        OnTreeProperties(kTreeId);
    return 1;
}

int CAppLnkDebug::IsProperties(CAppParam* param)
{
    return param ? 1 : 0;
}

unsigned CAppLnkDebug::OnProperties(CAppParam* param, CAppSheet* sheet)
{
    // Without resources there is nothing to open the nested view, and the caller gets the same
    // answer as for a cancelled sheet.
    return GetResources() ? GetResources()->OnDebug(param, sheet)
                          : static_cast<unsigned>(CAppSheet::END_CANCEL);
}

int CAppLnkDebug::OnUserExit()
{
    // The edits are read through the active view, so the record has to be written while the Verify
    // page is still the active one. The result is 1 in any case: this page does not refuse to be
    // left.
    if (IsActiveView(m_nVerifyView))
        WriteRecord();
    return 1;
}

void CAppLnkDebug::WriteRecord()
{
    CAppParam* param = GetUserParam();
    if (!param)
        return;
    // The typed texts are put beside the parameter's present ones, with its full key and alias to
    // identify it. An empty record appends nothing.
    CAppVerifyFile::Entry entry;
    entry.typedName = GetCtrlText(kNameEditId);
    entry.typedHelp = GetCtrlText(kHelpEditId);
    entry.note = GetCtrlText(kNoteEditId);
    entry.name = param->GetName();
    entry.help = param->GetHelp();
    entry.key = param->GetFullKey();
    entry.alias = param->GetAlias();
    const QString record = CAppVerifyFile::Record(entry);
    if (!record.isEmpty())
        CAppVerifyFile::Process().Append(CAppDebug::GetLogger()->GetPath(), record);
}

QString CAppLnkDebug::GetCtrlText(unsigned controlId)
{
    CAppToolsLnk::View* view = GetActiveView();
    return view ? kel::widgets::GetWindowText(kel::widgets::GetDlgItem(view->GetCtrlParent(), controlId))
                : QString();
}

void CAppLnkDebug::SetCtrlText(unsigned controlId, const QString& text)
{
    CAppToolsLnk::View* view = GetActiveView();
    // Without an active view or without the control the text is dropped silently, as GetCtrlText
    // then returns an empty string.
    if (QWidget* item = view ? kel::widgets::GetDlgItem(view->GetCtrlParent(), controlId) : nullptr)
        kel::widgets::SetWindowText(item, text);
}

KEL_IMPLEMENT_EMPTY_PROFILE(CAppLnkDebug)
