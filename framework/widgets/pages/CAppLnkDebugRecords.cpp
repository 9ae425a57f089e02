/*
 * Turns the fields that a parameter reports through Serialize into list rows or tree items. For
 * the list, GetField opens a row, Serialize gathers the text of each element, and Validate writes
 * the joined text, so the three share the row, count and text of the current field. For the trees
 * only child parameters count, and each child is serialized in turn by a new visitor whose parent
 * is the child's item.
 */
#include "CAppLnkDebugRecords.h"

#include "CAppCtrlList.h"
#include "CAppCtrlTree.h"
#include "CAppException.h"
#include "CAppFormat.h"
#include "CAppParam.h"
#include "CAppResources.h"
#include "CAppTools.h"
#include "CAppToolsFlags.h"
#include "CAppToolsType.h"
#include "CAppVariant.h"

namespace {

constexpr int kValueColumn = 1;

// The child's label in lists and trees: its key, " :" and its name.
QString childLabel(CAppParam* child)
{
    return child->GetKey() + QStringLiteral(" :") + child->GetName();
}

bool isChildField(quint32 type)
{
    // Only the element part of the type is compared, whatever other bits the type carries.
    return (type & CAppRecord::TYPE_ELEMENT_MASK) == CAppRecord::TYPE_PARAM;
}

template <typename Number> QString numberText(void* element, const char* format)
{
    // The element comes untyped, so Number must match the field's type exactly; another size would
    // read the wrong bytes.
    return KelFormat(QString::fromLatin1(format), *static_cast<Number*>(element));
}

QString flagsText(void* element)
{
    const quint32 flags = *static_cast<CAppTools::Flags*>(element);
    // Flags of 26 end in "(26/0x1A)", after the text from BinaryToString.
    return KelFormat(QStringLiteral("%s (%u/0x%X)"), CAppTools::BinaryToString(flags), flags, flags);
}

} // namespace

namespace kel::widgets {

int DebugImageOf(CAppResources* resources, CAppParam* param, int fallback)
{
    if (!resources || !param)
        return fallback;
    // A CAppException from the image lookup costs only the icon, not the row or item; other
    // exceptions pass through.
    try {
        return resources->GetImageIndex(param, QString());
    } catch (const CAppException&) {
        return fallback;
    }
}

} // namespace kel::widgets

// The list.

CAppLnkDebug::RecordList::RecordList(CAppLnkDebug* link, CAppCtrlList* list, int infoImage)
    : m_pLink(link), m_pList(list), m_nInfoImage(infoImage)
{
}

int CAppLnkDebug::RecordList::AddRow(const QString& name, int image, CAppParam* data, const QString& value)
{
    const int row = m_pList->AddItem(reinterpret_cast<quintptr>(data), name, image);
    m_pList->SetText(value, row, kValueColumn);
    return row;
}

int CAppLnkDebug::RecordList::GetField()
{
    // The visitor serves one field after another, so the state of the last one is cleared first.
    // The row stays -1 for a child field, which tells Validate that there is no text to write.
    m_nCount = 0;
    m_strValue.clear();
    m_nRow = -1;
    if (!isChildField(GetType()))
        m_nRow = AddRow(GetName(), m_nInfoImage, nullptr, QString());
    return 1;
}

void CAppLnkDebug::RecordList::AddChildRow(CAppParam* child)
{
    if (!child)
        return;
    AddRow(GetName(), kel::widgets::DebugImageOf(m_pLink->GetResources(), child, m_nInfoImage), child,
           childLabel(child));
}

QString CAppLnkDebug::RecordList::ElementText(void* element) const
{
    switch (GetType() & TYPE_ELEMENT_MASK) {
    case CAppVariant::VT_I2:
        return numberText<qint16>(element, "%d");
    case CAppVariant::VT_I4:
        return numberText<qint32>(element, "%d");
    case CAppVariant::VT_UI1:
        return numberText<quint8>(element, "%u");
    case CAppVariant::VT_UI2:
        return numberText<quint16>(element, "%u");
    case CAppVariant::VT_UI4:
        return numberText<quint32>(element, "%u");
    case CAppVariant::VT_VARIANT:
        return static_cast<CAppVariant*>(element)->ToString();
    case TYPE_STRING:
        return *static_cast<QString*>(element);
    case TYPE_FLAGS:
        return flagsText(element);
    case TYPE_TYPE:
        return KelFormat(QStringLiteral("%u"), quint32(*static_cast<CAppTools::Type*>(element)));
    // 64-bit numbers get a fixed text in place of their value.
    case CAppVariant::VT_I8:
    case CAppVariant::VT_UI8:
        return QStringLiteral("Not visible");
    default:
        return QStringLiteral("Unknow variant type");
    }
}

void CAppLnkDebug::RecordList::Serialize(void* element, unsigned index)
{
    if (!element)
        return;
    if (isChildField(GetType())) {
        // For a child field the element is the address of the pointer, not the parameter itself.
        AddChildRow(*static_cast<CAppParam**>(element));
        return;
    }
    ++m_nCount;
    const QString text = ElementText(element);
    // Index 0 starts the text afresh and later elements are joined to it: 4, 7 and 9 give "4, 7,
    // 9", which Validate shows as "(3) 4, 7, 9" for a list.
    m_strValue = index == 0 ? text : m_strValue + QStringLiteral(", ") + text;
}

void CAppLnkDebug::RecordList::Validate()
{
    if (m_nRow < 0)
        return;
    QString value = m_strValue;
    if (GetType() & TYPE_LIST)
        value = KelFormat(QStringLiteral("(%u) "), m_nCount) + value;
    m_pList->SetText(value, m_nRow, kValueColumn);
}

// The trees.

CAppLnkDebug::RecordTree::RecordTree(CAppLnkDebug* link, CAppCtrlTree* tree, QTreeWidgetItem* parent)
    : m_pLink(link), m_pTree(tree), m_pParent(parent)
{
}

void CAppLnkDebug::RecordTree::Add(CAppParam* param)
{
    if (!param)
        return;
    const int image = kel::widgets::DebugImageOf(m_pLink->GetResources(), param, 0);
    QTreeWidgetItem* item = m_pTree->AddItem(0, param->GetFullKey(), m_pParent, childLabel(param), image);
    CAppCtrlTree::SetItemPtr(item, param);
    // The new visitor hangs the children under this item, while the current one keeps its parent
    // for the siblings. The recursion ends at a parameter that reports no children.
    RecordTree below(m_pLink, m_pTree, item);
    param->Serialize(&below);
}

int CAppLnkDebug::RecordTree::GetField()
{
    return isChildField(GetType()) ? 1 : 0;
}

void CAppLnkDebug::RecordTree::Serialize(void* element, unsigned index)
{
    (void)index;
    if (element && isChildField(GetType())) {
        RecordTree copy(m_pLink, m_pTree, m_pParent);
        copy.Add(*static_cast<CAppParam**>(element));
    }
}
