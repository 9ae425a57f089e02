// The input and output sizes of a displayed connection, in bytes: from the
// entry's size fields, else from what its format fields name (a parameter
// or an assembly), capped at what one scanner connection carries.
#include "CAppParamEnumSingle.h"
#include "CAppParamGroup.h"
#include "CAppParamNumeric.h"
#include "ParseEdsNumber.h"
#include "UserParamAssembly.h"
#include "UserParamConnection.h"
#include "UserParamEnumSingleEIP.h"
#include "UserParamNumericEIP.h"
#include "UserParamPath.h"
#include "UserParamString.h"
#include "BaseHostMessages.h"
#include "UserParamHelpers.h"
#include "UserServices.h"

namespace {

constexpr unsigned kCannotCalculateText = 11162;
constexpr unsigned kOutputNameText = 11261;
constexpr unsigned kOutputHelpText = 11262;
constexpr unsigned kInputNameText = 11263;
constexpr unsigned kInputHelpText = 11264;
constexpr unsigned kBytesText = 11265;

// Null stands for a parameter of another class, and the chains of tests below depend on that.
template <typename T> T* SizesAs(CAppParam* param)
{
    return static_cast<T*>(CAppDynamic::GetPtrClass(T::GetThisClass(), param));
}

QString SizeKey(int output)
{
    // Both kinds of size parameter are stored under this key, so a numeric and an enumeration
    // replace each other.
    return output ? QStringLiteral("GEN_OUTPUT_SIZE") : QStringLiteral("GEN_INPUT_SIZE");
}

// The name, help and unit of the direction's size parameter.
template <typename T> T* NewSizeParam(int output)
{
    auto* size = new T(ProtocolString(output ? kOutputNameText : kInputNameText));
    size->SetHelp(ProtocolString(output ? kOutputHelpText : kInputHelpText));
    size->SetUnit(ProtocolString(kBytesText));
    return size;
}

// The size in bytes that the format's parameter stands for; false for a
// class that gives none.
bool FormatParamSize(CAppParam* param, quint32& size)
{
    // The caller passes its lookup result on unchecked, so param can be null here. What counts is
    // the size of the parameter's data, whereas ApplySizeField takes the parameter's value as the
    // size.
    if (auto* numeric = SizesAs<CUserParamNumericEIP>(param)) {
        size = numeric->GetDataSize();
    } else if (auto* enumeration = SizesAs<CUserParamEnumSingleEIP>(param)) {
        size = enumeration->GetDataSize();
    } else if (auto* path = SizesAs<CUserParamPath>(param)) {
        size = path->GetSize();
    } else if (IsExactClass(param, "CAppParamValue") || SizesAs<CUserParamString>(param)) {
        // Counts the characters of the text as bytes: "ABC" gives 3.
        size = static_cast<quint32>(ParamVariant(param).ToString().size());
    } else {
        return false;
    }
    return true;
}

} // namespace

void CUserParamConnection::FillSizes(CAppParamGroup* display, CAppParam* owner, CAppParam* node)
{
    if (!display)
        return;
    // The size field has the first say; the format is tried when ApplySizeField returns 0. The
    // flag 1 means output and 0 input.
    if (!ApplySizeField(m_byOTSize, m_strOTSize, kMaxConnectionBytes, 1, display, owner, node))
        SizeFromFormat(m_byOTFormat, m_strOTFormat, kMaxConnectionBytes, 1, display, owner, node);
    if (!ApplySizeField(m_byTOSize, m_strTOSize, kMaxConnectionBytes, 0, display, owner, node))
        SizeFromFormat(m_byTOFormat, m_strTOFormat, kMaxConnectionBytes, 0, display, owner, node);
    // Has to come last, since it works on the sizes that both directions have just stored.
    LimitSizes(display);
}

// Returns 1 when the format must not be consulted, which includes an unreadable constant, a
// parameter that is not found and an unknown kind. Returns 0 for an empty field, a parameter of an
// unsupported class or a size that could not be created.
int CUserParamConnection::ApplySizeField(quint8 kind, const QString& text, quint32 limit, int output,
                                         CAppParamGroup* display, CAppParam* owner, CAppParam* node)
{
    switch (kind & KIND_MASK) {
    case KIND_EMPTY:
        return 0;
    case KIND_CONSTANT: {
        CAppParamNumeric* size = CreateSizeParam(display, output);
        if (!size)
            return 0;
        int error = 0;
        const auto bytes = static_cast<quint32>(ParseEdsNumber(text, error, 0));
        // The new size parameter is already in the display at this point, so an unreadable text
        // leaves it there without limits or value.
        if (error)
            OutputParamMessage(KelFormat(ProtocolString(kCannotCalculateText), GetName(), text), 0, node);
        else
            SetSizeLimits(size, bytes, limit, 0);
        return 1;
    }
    case KIND_PARAM:
        break;
    default:
        return 1;
    }
    CAppParam* param = FindFieldParam(kind, QStringLiteral("Params"), text, owner, node);
    if (!param)
        return 1;
    if (auto* numeric = SizesAs<CUserParamNumericEIP>(param)) {
        CAppParamNumeric* size = CreateSizeParam(display, output);
        // A numeric brings its own range in place of the connection limit; LimitSizes still runs
        // over the result afterwards.
        if (size)
            SetSizeLimits(size, VariantToUInt32(numeric->GetVariant()),
                          VariantToUInt32(numeric->GetMaxValue()), VariantToUInt32(numeric->GetMinValue()));
        return size ? 1 : 0;
    }
    if (auto* enumeration = SizesAs<CUserParamEnumSingleEIP>(param)) {
        CAppParamEnumSingle* size = CreateSizeEnumParam(display, output);
        if (!size)
            return 0;
        // Values and texts are copied into a separate enumeration, so a choice made on the display
        // does not alter the EDS parameter.
        for (unsigned index = 0; index < enumeration->GetCount(); ++index) {
            quint32 value = 0;
            QString entryText;
            enumeration->GetEntry(index, value, entryText);
            size->AddEntry(value, entryText);
        }
        // A default that is none of the entries cannot be selected.
        const quint32 selected = enumeration->GetDefaultValue();
        if (size->FindIndex(selected) != CAppParamEnumSingle::kNoEntry) {
            size->SetDefaultValue(selected);
            size->SetVariant(CAppVariant(selected));
        }
        return 1;
    }
    // Another class gives no size here, and the 0 lets the format field decide.
    if (!IsExactClass(param, "CAppParamValue"))
        return 0;
    CAppParamNumeric* size = CreateSizeParam(display, output);
    if (size)
        SetSizeLimits(size, VariantToUInt32(ParamVariant(param)), limit, 0);
    return size ? 1 : 0;
}

void CUserParamConnection::SizeFromFormat(quint8 kind, const QString& text, quint32 limit, int output,
                                          CAppParamGroup* display, CAppParam* owner, CAppParam* node)
{
    quint32 bytes = 0;
    if ((kind & KIND_MASK) == KIND_PARAM) {
        // Returning before CreateSizeParam keeps the size already in the display when the format
        // gives none.
        if (!FormatParamSize(FindFieldParam(kind, QStringLiteral("Params"), text, owner, node), bytes))
            return;
    } else if ((kind & KIND_MASK) == KIND_ASSEMBLY) {
        // An assembly is built just to learn its length; the data in bits is dropped. A length of
        // 13 bits gives (13 + 7) / 8 = 2 bytes, and the 64-bit sum keeps the + 7 from wrapping
        // near the 32-bit limit.
        auto* assembly =
            SizesAs<CUserParamAssembly>(FindFieldParam(kind, QStringLiteral("Assembly"), text, owner, node));
        QByteArray bits;
        quint32 sizeInBits = 0;
        int counter = 0;
        if (!assembly ||
            !assembly->BuildData(bits, 0, sizeInBits, node, owner ? owner : node, display, 0, 0, counter))
            return;
        // Whole bytes: a last partial byte still travels.
        bytes = static_cast<quint32>((quint64(sizeInBits) + 7) / 8);
    } else {
        return;
    }
    if (CAppParamNumeric* size = CreateSizeParam(display, output))
        SetSizeLimits(size, bytes, limit, 0);
}

CAppParamNumeric* CUserParamConnection::CreateSizeParam(CAppParamGroup* display, int output)
{
    auto* size = NewSizeParam<CAppParamNumeric>(output);
    // The type has to be set before SetSizeLimits runs, because ValueOfParamType converts the
    // limits to it.
    size->SetType(CAppVariant::VT_UI4);
    return static_cast<CAppParamNumeric*>(ReplaceChild(display, SizeKey(output), size));
}

CAppParamEnumSingle* CUserParamConnection::CreateSizeEnumParam(CAppParamGroup* display, int output)
{
    return static_cast<CAppParamEnumSingle*>(
        ReplaceChild(display, SizeKey(output), NewSizeParam<CAppParamEnumSingle>(output)));
}

// Stores the size as default and current value without clamping it: 600 with a maximum of 500 is
// handed over as 600. Keeping within the connection limit is left to LimitSizes at the end of
// FillSizes.
void CUserParamConnection::SetSizeLimits(CAppParamNumeric* sizeParam, quint32 size, quint32 maximum,
                                         quint32 minimum)
{
    if (!sizeParam)
        return;
    sizeParam->SetMinValue(ValueOfParamType(sizeParam, CAppVariant(minimum)));
    sizeParam->SetMaxValue(ValueOfParamType(sizeParam, CAppVariant(maximum)));
    sizeParam->SetDefaultValue(ValueOfParamType(sizeParam, CAppVariant(size)));
    sizeParam->SetVariant(CAppVariant(size));
}
