/*
 * Writes a parameter and its children as nested Param elements. Constructing a record creates the
 * Param element with its Type; the parameter's own Serialize is then given the record, whose
 * Serialize writes one member or list element, using the name and type the base record reports. A
 * child parameter gets a record of its own under this one's element. The open Array is kept
 * between calls, so the elements of a list must arrive together, starting with index 0.
 */
#include "CAppStreamXMLSaveRecord.h"

#include "CAppDynamic.h"
#include "CAppException.h"
#include "CAppParam.h"
#include "CAppStreamXMLSaveStream.h"
#include "CAppTools.h"
#include "CAppToolsFlags.h"
#include "CAppToolsType.h"
#include "CAppVariant.h"

namespace {
constexpr unsigned kBadPointerText = 57811;
constexpr unsigned kInvalidDataText = 57858;

constexpr unsigned kBitCount = 32;

// The text of an integer member element.
template <typename Integer> QString NumberText(const void* element)
{
    // The pointer must lead to exactly this integer type, as its size decides how many bytes are
    // read. The 8-bit types are promoted to int, so 65 gives "65" and not a letter.
    return QString::number(*static_cast<const Integer*>(element));
}
} // namespace

CAppStreamXML::SaveRecord::SaveRecord(SaveStream* stream, CAppToolsXML::Element& parent, CAppParam* param)
    : m_pStream(stream)
{
    if (!stream)
        KEL_THROW(kBadPointerText);
    Init(parent, param);
}

CAppStreamXML::SaveRecord::SaveRecord(SaveRecord* parent, CAppParam* param)
    : m_pStream(parent ? parent->m_pStream : nullptr)
{
    if (!parent)
        KEL_THROW(kBadPointerText);
    Init(parent->m_element, param);
}

CAppStreamXML::SaveRecord::~SaveRecord() = default;

void CAppStreamXML::SaveRecord::Init(CAppToolsXML::Element& parent, CAppParam* param)
{
    if (!param)
        KEL_THROW(kBadPointerText);
    m_pStream->CreateElement(QStringLiteral("Param"), m_element, &parent);
    // The alias stands in for the class name; ReadParam of the load stream turns a Type back into
    // a class through GetClassByAlias.
    m_pStream->CreateAttribut(QStringLiteral("Type"),
                              CAppVariant(CAppDynamic::GetAliasByClass(param->GetClassName())), m_element);
}

CAppToolsXML::Element CAppStreamXML::SaveRecord::NamedElement(const QString& tag)
{
    CAppToolsXML::Element element;
    m_pStream->CreateElement(tag, element, &m_element);
    m_pStream->CreateAttribut(QStringLiteral("Name"), CAppVariant(GetName()), element);
    return element;
}

void CAppStreamXML::SaveRecord::WriteFlags(quint32 flags)
{
    // Zero flags write no BitField at all. A value of 5 gives two Bit elements, with Set "0" and
    // Set "2".
    if (flags == 0)
        return;
    CAppToolsXML::Element field = NamedElement(QStringLiteral("BitField"));
    for (unsigned bit = 0; bit < kBitCount; ++bit) {
        // The unsigned 1u keeps the shift valid up to bit 31.
        if (!(flags & (1u << bit)))
            continue;
        CAppToolsXML::Element element;
        m_pStream->CreateElement(QStringLiteral("Bit"), element, &field);
        m_pStream->CreateAttribut(QStringLiteral("Set"), CAppVariant(QString::number(bit)), element);
    }
}

void CAppStreamXML::SaveRecord::WriteValue(const QString& text, unsigned index)
{
    if (!(GetType() & TYPE_LIST)) {
        CAppToolsXML::Element property = NamedElement(QStringLiteral("Property"));
        m_pStream->CreateAttribut(QStringLiteral("Value"), CAppVariant(text), property);
        return;
    }
    // Index 0 opens a new Array and later indexes add to it: "a" and "b" give one Array with two
    // Element children. A list that starts at another index would land in the Array of the list
    // before it. An empty list makes no call and so leaves no Array.
    if (index == 0)
        m_list = NamedElement(QStringLiteral("Array"));
    CAppToolsXML::Element element;
    m_pStream->CreateElement(QStringLiteral("Element"), element, &m_list);
    m_pStream->CreateAttribut(QStringLiteral("Value"), CAppVariant(text), element);
}

void CAppStreamXML::SaveRecord::Serialize(void* element, unsigned index)
{
    const bool isList = (GetType() & TYPE_LIST) != 0;
    switch (GetType() & TYPE_ELEMENT_MASK) {
    case TYPE_STRING: {
        const QString& text = *static_cast<const QString*>(element);
        // The key becomes an attribute of the Param element itself, where GetParam of the load
        // stream looks for it. This test precedes the one for empty text, so an empty key is still
        // written.
        if (!isList && GetName().compare(QLatin1String("Key"), Qt::CaseInsensitive) == 0) {
            m_pStream->CreateAttribut(QStringLiteral("Key"), CAppVariant(text), m_element);
            return;
        }
        // An empty text alone is not written; in a list it keeps its place.
        if (!isList && text.isEmpty())
            return;
        WriteValue(text, index);
        return;
    }
    case TYPE_FLAGS:
        WriteFlags(*static_cast<const CAppTools::Flags*>(element));
        return;
    case TYPE_PARAM: {
        // The member holds a pointer, so the element is a pointer to that pointer. A null child
        // leaves nothing behind, and a list of children gets no Array: their Param elements stand
        // directly under this one.
        CAppParam* child = *static_cast<CAppParam**>(element);
        if (!child)
            return;
        SaveRecord record(this, child);
        child->Serialize(&record);
        return;
    }
    case TYPE_TYPE:
        WriteValue(CAppTools::VtToString(*static_cast<const CAppTools::Type*>(element)), index);
        return;
    case CAppVariant::VT_I1:
        WriteValue(NumberText<qint8>(element), index);
        return;
    case CAppVariant::VT_UI1:
        WriteValue(NumberText<quint8>(element), index);
        return;
    case CAppVariant::VT_I2:
        WriteValue(NumberText<qint16>(element), index);
        return;
    case CAppVariant::VT_UI2:
        WriteValue(NumberText<quint16>(element), index);
        return;
    case CAppVariant::VT_I4:
        WriteValue(NumberText<qint32>(element), index);
        return;
    case CAppVariant::VT_UI4:
        WriteValue(NumberText<quint32>(element), index);
        return;
    // The number itself is not kept, but an empty Value is still written, so a list keeps its
    // count and order.
    case CAppVariant::VT_I8:
    case CAppVariant::VT_UI8:
        // The description vocabulary has no 64-bit numbers.
        WriteValue(QString(), index);
        return;
    case CAppVariant::VT_VARIANT:
        // Only the text of the variant is written, not which type it held.
        WriteValue(static_cast<const CAppVariant*>(element)->ToString(), index);
        return;
    default:
        KEL_THROW(kInvalidDataText);
    }
}
