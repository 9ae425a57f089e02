/*
 * Fills the members of one parameter from its XML element. The constructor indexes the child
 * elements by their Name attribute; after that the work goes member by member. GetField finds the
 * element and derives from its tag how it is to be read, GetCount gathers the list entries or
 * bytes, and Serialize converts one element into the member. GetCount has to come before Serialize
 * for lists, because it fills the list that Serialize reads from. Child parameters are handed back
 * to the stream, and a tag that does not suit the member's type raises with file and line.
 */
#include "CAppStreamXMLLoadRecord.h"

#include "CAppDebug.h"
#include "CAppDebugLogger.h"
#include "CAppException.h"
#include "CAppParam.h"
#include "CAppStreamXMLLoadStream.h"
#include "CAppTools.h"
#include "CAppToolsFlags.h"
#include "CAppToolsType.h"
#include "CAppVariant.h"

#include <type_traits>

namespace {
constexpr unsigned kAttributMismatchText = 57772;
constexpr unsigned kArrayMismatchText = 57773;
constexpr unsigned kBitFieldMismatchText = 57774;
constexpr unsigned kBitPositionText = 57777;
constexpr unsigned kParamMismatchText = 57778;
constexpr unsigned kBadMemberTagText = 57779;
constexpr unsigned kBadPointerText = 57811;
constexpr unsigned kInvalidDataText = 57858;

// The masks are made by shifting a 32-bit one, and a shift by 32 or more is undefined.
constexpr unsigned kHighestBit = 31;

// The value converted into the variant type, or 0 when it does not convert
// (the conversion has told the user).
template <typename Integer> Integer Converted(const CAppVariant& value, quint16 type)
{
    CAppVariant converted;
    if (!converted.ChangeType(type, &value, 1))
        return 0;
    // The raw value is read with the signedness of the destination before it is narrowed, so a
    // negative number keeps its sign.
    if constexpr (std::is_signed_v<Integer>)
        return static_cast<Integer>(converted.RawSigned());
    else
        return static_cast<Integer>(converted.RawUnsigned());
}

QString AttributeText(const CAppToolsXML::Element& element, const QString& name, bool* present = nullptr)
{
    // The present flag tells a missing attribute from one with an empty text; the returned string
    // is empty for both.
    CAppVariant value;
    const bool found = element.GetAttribut(name, value) != 0;
    if (present)
        *present = found;
    return found ? value.ToString() : QString();
}
} // namespace

CAppStreamXML::LoadRecord::LoadRecord(LoadStream* stream, const CAppToolsXML::Element& element,
                                      CAppParam* param)
    : m_pStream(stream), m_pParam(param), m_element(element)
{
    if (!stream || element == 0)
        KEL_THROW(kBadPointerText);
    // A later child of the same name takes the place of an earlier one.
    m_element.Select(QStringLiteral("./*[@Name]"), m_named);
    // The index holds places in m_named, not elements. For the names A, B, A it ends with A at 2
    // and B at 1.
    for (int i = 0; i < m_named.GetCount(); ++i) {
        CAppToolsXML::Element child;
        m_named.GetAt(i, child);
        m_index.insert(AttributeText(child, QStringLiteral("Name")), i);
    }
}

CAppStreamXML::LoadRecord::~LoadRecord() = default;

int CAppStreamXML::LoadRecord::IsModeLoad()
{
    return 1;
}

QString CAppStreamXML::LoadRecord::GetFileName() const
{
    return m_pStream->GetFileName();
}

int CAppStreamXML::LoadRecord::GetField()
{
    // Clears what the previous member left, so that after a return of 0 the count is 0 and
    // Serialize raises instead of reading old data.
    m_nKind = KIND_NONE;
    m_bytes.clear();
    const auto named = m_index.constFind(GetName());
    // A child element with the member's name comes first. Without one, the members "Param" and
    // "List" are read from the parameter's own element, so their entries may stand directly below
    // it.
    if (named != m_index.constEnd()) {
        m_named.GetAt(named.value(), m_member);
        SetFieldType(m_member.GetName());
    } else if (GetName() == QLatin1String("Param")) {
        m_member = m_element;
        m_nKind = KIND_PARAM_LIST;
    } else if (GetName() == QLatin1String("List")) {
        m_member = m_element;
        m_nKind = KIND_VALUE_LIST;
    } else {
        return 0;
    }
    // Checked before anything is written: Serialize receives an untyped address and casts it by
    // kind and type, so a mismatch would write the wrong sort of value into the member.
    CheckKindFitsMember();
    return 1;
}

void CAppStreamXML::LoadRecord::SetFieldType(const QString& tag)
{
    // Tags match in any case, whereas the fallback names in GetField are compared exactly.
    auto is = [&tag](const char* name) { return tag.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    if (is("Property"))
        m_nKind = KIND_PROPERTY;
    else if (is("Dummy") || is("DummyRef") || is("Param") || is("ParamRef"))
        m_nKind = KIND_PARAM_LIST;
    else if (is("Array"))
        m_nKind = KIND_VALUE_LIST;
    else if (is("BitField"))
        m_nKind = KIND_FLAGS;
    else
        KEL_THROW(kBadMemberTagText, tag, GetFileName());
}

void CAppStreamXML::LoadRecord::CheckKindFitsMember()
{
    const quint32 type = GetType();
    const quint32 element = type & TYPE_ELEMENT_MASK;
    const bool isList = (type & TYPE_LIST) != 0;
    switch (m_nKind) {
    case KIND_PROPERTY:
        // Bytes go only into lists of numbers; a list of texts or of
        // parameters would receive bytes in place of its elements.
        if (isList && element != CAppVariant::VT_UI1 && element != CAppVariant::VT_UI4)
            RaiseMismatch(kAttributMismatchText);
        break;
    case KIND_PARAM_LIST:
        // The type must be exactly a list of parameters; a member holding a single parameter is
        // refused.
        if (type != (TYPE_LIST | TYPE_PARAM))
            RaiseMismatch(kParamMismatchText);
        break;
    case KIND_VALUE_LIST:
        // Values cannot stand for the children of a group.
        if (!isList || element == TYPE_PARAM)
            RaiseMismatch(kArrayMismatchText);
        break;
    case KIND_FLAGS:
        // ReadBits fills one flag word, so a list of them does not pass.
        if (type != TYPE_FLAGS)
            RaiseMismatch(kBitFieldMismatchText);
        break;
    case KIND_NONE:
        break;
    }
}

QString CAppStreamXML::LoadRecord::Location() const
{
    // Before a member has been selected, the line of the parameter's own element is given.
    const int line = m_member != 0 ? m_member.GetLineNumber() : m_element.GetLineNumber();
    return GetFileName() + QStringLiteral(", line ") + QString::number(line);
}

void CAppStreamXML::LoadRecord::RaiseMismatch(unsigned textId) const
{
    // Without a parameter object the tag of the element stands in for the class name.
    const QString className = m_pParam ? m_pParam->GetClassName() : m_element.GetName();
    KEL_THROW(textId, GetName(), className, AttributeText(m_element, QStringLiteral("Key")), Location());
}

unsigned CAppStreamXML::LoadRecord::GetCount()
{
    switch (m_nKind) {
    case KIND_PARAM_LIST:
        // Only direct children with a Key count as parameters; others are passed over without an
        // error.
        m_member.Select(QStringLiteral("./*[@Key]"), m_list);
        return static_cast<unsigned>(m_list.GetCount());
    case KIND_VALUE_LIST:
        m_member.Select(QStringLiteral("./Element"), m_list);
        return static_cast<unsigned>(m_list.GetCount());
    case KIND_PROPERTY:
        if (GetType() & TYPE_LIST) {
            // A list in a Property is a text of numbers. Value is read as decimal, and HexValue,
            // as hexadecimal, only when Value is absent; with neither the list is empty.
            m_bytes.clear();
            bool present = false;
            QString text = AttributeText(m_member, QStringLiteral("Value"), &present);
            unsigned base = CAppTools::BASE_DECIMAL;
            if (!present) {
                text = AttributeText(m_member, QStringLiteral("HexValue"), &present);
                base = CAppTools::BASE_HEXADECIMAL;
            }
            if (!present)
                return 0;
            try {
                CAppTools::GetData(m_bytes, text, base);
            } catch (const CAppException&) {
                // The conversion error is replaced by one that names the member, the class, the
                // key, the text and the place in the file.
                KEL_THROW(
                    QStringLiteral("%s Field of %s (Key=%s): \"%s\" is not a list of numbers of at most 255 "
                                   "on file:%s"),
                    GetName(), m_pParam ? m_pParam->GetClassName() : m_element.GetName(),
                    AttributeText(m_element, QStringLiteral("Key")), text, Location());
            }
            return static_cast<unsigned>(m_bytes.size());
        }
        // A single value counts as one even when its Value attribute is missing; Serialize then
        // converts an empty text.
        return 1;
    case KIND_FLAGS:
        return 1;
    case KIND_NONE:
        break;
    }
    return 0;
}

void CAppStreamXML::LoadRecord::GetAt(unsigned index, CAppToolsXML::Element& element)
{
    // Reads from the selection made by the last GetCount, so the index belongs to that member
    // only.
    m_list.GetAt(static_cast<int>(index), element);
}

void CAppStreamXML::LoadRecord::Serialize(void* element, unsigned index)
{
    switch (m_nKind) {
    case KIND_PROPERTY:
        if (GetType() & TYPE_LIST) {
            // The bytes come from GetCount; an index past them, or a call without that count,
            // raises.
            if (index >= static_cast<unsigned>(m_bytes.size()))
                RaiseMismatch(kAttributMismatchText);
            // Each number fills one element, also in a list of 32-bit numbers: 1 and 200 become
            // two elements, not one packed word. The step through quint8 keeps 200 from turning
            // negative when it is widened.
            const quint8 byte = static_cast<quint8>(m_bytes.at(static_cast<qsizetype>(index)));
            if ((GetType() & TYPE_ELEMENT_MASK) == CAppVariant::VT_UI4)
                *static_cast<quint32*>(element) = byte;
            else
                *static_cast<quint8*>(element) = byte;
        } else {
            Copy(element, CAppVariant(AttributeText(m_member, QStringLiteral("Value"))));
        }
        return;
    case KIND_PARAM_LIST: {
        CAppToolsXML::Element child;
        GetAt(index, child);
        // A child is not converted here: the stream gets the pointer's place in the member
        // together with the child's element.
        m_pStream->ReadParam(*static_cast<CAppParam**>(element), child);
        return;
    }
    case KIND_VALUE_LIST: {
        CAppToolsXML::Element value;
        GetAt(index, value);
        Copy(element, CAppVariant(AttributeText(value, QStringLiteral("Value"))));
        return;
    }
    case KIND_FLAGS:
        ReadBits(element);
        return;
    case KIND_NONE:
        break;
    }
    // Reached when no member is selected, for instance after GetField has returned 0.
    KEL_THROW(kInvalidDataText);
}

void CAppStreamXML::LoadRecord::ReadBits(void* member)
{
    CAppTools::Flags& flags = *static_cast<CAppTools::Flags*>(member);
    CAppToolsXML::ListElement bits;
    m_member.Select(QStringLiteral("Bit"), bits);
    // The entries are applied in document order, so for a position named twice the later one
    // decides.
    for (int i = 0; i < bits.GetCount(); ++i) {
        CAppToolsXML::Element bit;
        bits.GetAt(i, bit);
        bool clear = false;
        bool set = false;
        const QString clearText = AttributeText(bit, QStringLiteral("Clr"), &clear);
        const QString setText = AttributeText(bit, QStringLiteral("Set"), &set);
        // Clr goes before Set when an entry has both, and Set is then ignored. The entry's own
        // place in the list is used only when it has neither, and serves just to name it in the
        // log.
        const unsigned position = clear ? CAppVariant(clearText).ToULong()
                                  : set ? CAppVariant(setText).ToULong()
                                        : static_cast<unsigned>(i);
        if ((!clear && !set) || position > kHighestBit) {
            // A wrong bit is only worth a line in the developer log.
            CAppDebug::Logger* logger = CAppDebug::GetLogger();
            logger->Info(QStringLiteral(__FILE__), __LINE__);
            logger->Trace(CAppTools::LoadStringW(kBitPositionText), position, GetFileName());
            continue;
        }
        // The first argument is the mask to clear, the second the mask to set: Clr 3 passes 8 and
        // 0, Set 5 passes 0 and 32.
        if (clear)
            flags.ModifyFlags(1u << position, 0);
        else
            flags.ModifyFlags(0, 1u << position);
    }
}

void CAppStreamXML::LoadRecord::Copy(void* member, const CAppVariant& value)
{
    // The list bit is masked off, so a single value and an element of a list are converted alike.
    // Where Converted is used, a text that does not convert stores 0 over the member's former
    // value.
    switch (GetType() & TYPE_ELEMENT_MASK) {
    case CAppVariant::VT_I2:
        *static_cast<qint16*>(member) = Converted<qint16>(value, CAppVariant::VT_I2);
        break;
    case CAppVariant::VT_UI2:
        *static_cast<quint16*>(member) = Converted<quint16>(value, CAppVariant::VT_UI2);
        break;
    case CAppVariant::VT_I4:
        *static_cast<qint32*>(member) = Converted<qint32>(value, CAppVariant::VT_I4);
        break;
    case CAppVariant::VT_UI4:
        *static_cast<quint32*>(member) = value.ToULong();
        break;
    case CAppVariant::VT_I1:
        *static_cast<qint8*>(member) = Converted<qint8>(value, CAppVariant::VT_I1);
        break;
    case CAppVariant::VT_UI1:
        *static_cast<quint8*>(member) = value.ToByte();
        break;
    // A variant member takes the attribute's text as it is, without turning it into a number.
    case CAppVariant::VT_VARIANT:
        *static_cast<CAppVariant*>(member) = value;
        break;
    case TYPE_STRING:
        *static_cast<QString*>(member) = value.ToString();
        break;
    case TYPE_TYPE:
        *static_cast<CAppTools::Type*>(member) = value.ToString();
        break;
    default:
        // Flag words and 64-bit numbers are not read from a Property.
        break;
    }
}
