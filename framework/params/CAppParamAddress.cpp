/*
 * Stores, compares and formats a byte array whose bytes are the parts of an address. The bytes
 * live in the base class's m_Value, while m_nPartNumber says how many of them the text shows.
 * SetPartNumber resizes the bytes directly and Serialize does it through SetMaxSize; SetData takes
 * bytes of any length, so formatting and comparing test the length first.
 */
#include "CAppParamAddress.h"

#include "CAppDynamic.h"
#include "CAppException.h"
#include "CAppFormat.h"
#include "CAppParamProfiles.h"
#include "CAppRecord.h"

namespace {
constexpr unsigned kBadPointerText = 57811;
constexpr unsigned kBadDataFormatText = 57830;
constexpr unsigned kBadIndexText = 57833;
// A stored part count beyond this cannot be an address; it would only make
// the value huge.
constexpr qint32 kMaxPartNumber = 1024;
} // namespace

KEL_IMPLEMENT_DYNCREATE(CAppParamAddress, CAppParamArray)

CAppParamAddress::CAppParamAddress()
{
    m_strFormat = QStringLiteral("%3d");
    // Gives the value four zero bytes, matching the initial m_nPartNumber of 4.
    SetMaxSize(4);
}

CAppParamAddress::CAppParamAddress(const QString& name) : CAppParamAddress()
{
    SetName(name);
}

CAppParamAddress::~CAppParamAddress() = default;

void CAppParamAddress::SetPartNumber(int partNumber)
{
    if (partNumber < 0)
        KEL_THROW(kBadIndexText);
    m_nPartNumber = partNumber;
    // Both arrays are cut or padded with zero bytes at the end, so leading parts survive: 0A 01
    // with a new count of 4 becomes 0A 01 00 00.
    m_Default.resize(partNumber, '\0');
    m_Value.resize(partNumber, '\0');
}

int CAppParamAddress::IsNull() const
{
    for (char byte : m_Value) {
        if (byte != 0)
            return 0;
    }
    return 1;
}

int CAppParamAddress::IsSameAddress(const QByteArray& bytes) const
{
    // A longer array passes, since only its first m_Value.size() bytes are compared; an empty
    // value therefore matches every array.
    if (bytes.size() < m_Value.size())
        KEL_THROW(kBadIndexText);
    for (qsizetype index = 0; index < m_Value.size(); ++index) {
        if (m_Value.at(index) != bytes.at(index))
            return 0;
    }
    return 1;
}

void CAppParamAddress::Serialize(CAppRecord* record)
{
    CAppParamArray::Serialize(record);
    record->SetName(QStringLiteral("PartNumber"));
    record->_Do(m_nPartNumber);
    record->SetName(QStringLiteral("Default"));
    record->_Do(m_Default);
    record->SetName(QStringLiteral("MaxPartValue"));
    record->_Do(m_nMaxPartValue);
    record->SetName(QStringLiteral("Separator"));
    record->_Do(m_strSeparator);
    record->SetName(QStringLiteral("ReadOnlyValue"));
    record->_Do(m_strReadOnlyValue);
    // Has to come before the cast below, which would turn a count of -1 into 4294967295 bytes.
    if (m_nPartNumber < 0 || m_nPartNumber > kMaxPartNumber)
        KEL_THROW(kBadDataFormatText);
    // Fits the bytes to the part count, except that GetMaxSize goes by the bit size when one is
    // set.
    SetMaxSize(static_cast<unsigned>(m_nPartNumber));
}

void CAppParamAddress::LoadDefault(int save)
{
    if (save)
        m_Default = m_Value;
    else
        m_Value = m_Default;
}

int CAppParamAddress::_GetFmtValue(QString& text, CAppResources* resources)
{
    (void)resources;
    if (IsFlagsEnable(FLAG_READ_ONLY) && !m_strReadOnlyValue.isEmpty()) {
        text = m_strReadOnlyValue;
        return 1;
    }
    text.clear();
    if (m_nPartNumber <= 0)
        return 1;
    // Without this, at(part) below would read past the end of a value shorter than the part count.
    if (m_Value.size() < m_nPartNumber)
        KEL_THROW(kBadIndexText);
    for (qint32 part = 0; part < m_nPartNumber; ++part) {
        if (part)
            text += m_strSeparator;
        // The cast keeps bytes above 127 positive where char is signed: C0 becomes 192, not -64.
        text += KelFormat(m_strFormat, static_cast<quint8>(m_Value.at(part)));
    }
    return 1;
}

void CAppParamAddress::_Check()
{
    if (!CAppDynamic::GetPtrClass(CAppParamAddress::GetThisClass(), this))
        KEL_THROW(kBadPointerText);
    CAppParamArray::_Check();
}

void CAppParamAddress::_ResourcesInit(CAppResources* resources)
{
    kel::detail::CreateBuiltInProfile(resources, QStringLiteral("CAppParamAddress"),
                                      QStringLiteral("Param Address"), QStringLiteral("Address"), true,
                                      kel::detail::ProfileIcons::Value);
}
