/*
 * Holds a block of bytes and moves it between callers, named records and raw device data. Two
 * settings bear on its length: a non-zero m_dwBitSize takes precedence over m_dwMaxSize, yet only
 * SetMaxSize applies the result to m_Value. SetData stores whatever length it is given, so
 * GetBitSize compares the bytes with the bit size before DataSerialize uses them.
 */
#include "CAppParamArray.h"

#include "CAppDataRecord.h"
#include "CAppDynamic.h"
#include "CAppException.h"
#include "CAppFormat.h"
#include "CAppLog.h"
#include "CAppParamProfiles.h"
#include "CAppRecord.h"
#include "CAppTools.h"

namespace {
constexpr unsigned kBitSizeErrorText = 13683;
constexpr unsigned kBadPointerText = 57811;
// The text shows this many bytes, then "...".
constexpr qsizetype kShownBytes = 10;
} // namespace

KEL_IMPLEMENT_DYNCREATE(CAppParamArray, CAppParam)

CAppParamArray::CAppParamArray() = default;

CAppParamArray::CAppParamArray(const QString& name)
{
    SetName(name);
}

CAppParamArray::~CAppParamArray() = default;

void CAppParamArray::GetData(QByteArray& bytes)
{
    bytes = m_Value;
}

void CAppParamArray::SetData(const QByteArray& bytes)
{
    m_Value = bytes;
}

void CAppParamArray::SetData(const char* bytes, int length)
{
    // A negative length must not reach the QByteArray constructor, which would then look for a
    // terminating zero instead of counting bytes.
    if (!bytes || length <= 0) {
        m_Value.clear();
        return;
    }
    m_Value = QByteArray(bytes, length);
}

unsigned CAppParamArray::GetMaxSize() const
{
    // Rounds up to whole bytes, so 12 bits give (12 + 7) / 8 = 2. The 64-bit sum cannot wrap for
    // bit sizes near the 32-bit limit.
    if (m_dwBitSize)
        return static_cast<unsigned>((quint64(m_dwBitSize) + 7) / 8);
    return m_dwMaxSize;
}

void CAppParamArray::SetMaxSize(unsigned maxSize)
{
    m_dwMaxSize = maxSize;
    // Uses GetMaxSize rather than the argument: with a bit size of 12, a maxSize of 100 still
    // leaves 2 bytes.
    m_Value.resize(GetMaxSize(), '\0');
}

unsigned CAppParamArray::GetBitSize()
{
    if (m_dwBitSize == 0)
        return 0;
    // Two bytes offer 16 bits, enough for a bit size of 12; one byte offers 8, so the error is
    // shown and 0 is returned.
    if (quint64(m_Value.size()) * 8 >= m_dwBitSize)
        return m_dwBitSize;
    CAppLog::DisplayErrorMessage(KelFormat(CAppTools::LoadStringW(kBitSizeErrorText), GetKey()));
    return 0;
}

void CAppParamArray::DataSerialize(CAppDataRecord* record)
{
    // Asked for once, because each call may show the error message. A result of 0 makes
    // IsDataSerializable answer 0, and the bytes stay untouched.
    const unsigned bits = GetBitSize();
    if (IsDataSerializable(record, bits))
        record->Do(m_Value, bits, IsFlagsEnable(FLAG_SWAPPED_RAW_DATA));
}

void CAppParamArray::Serialize(CAppRecord* record)
{
    // The loaded bytes are not fitted to MaxSize or BitSize here; CAppParamAddress calls
    // SetMaxSize itself afterwards.
    CAppParam::Serialize(record);
    record->SetName(QStringLiteral("MaxSize"));
    record->_Do(m_dwMaxSize);
    record->SetName(QStringLiteral("Format"));
    record->_Do(m_strFormat);
    record->SetName(QStringLiteral("Value"));
    record->_Do(m_Value);
    record->SetName(QStringLiteral("DumpOptions"));
    record->_Do(m_dwDumpOptions);
    record->SetName(QStringLiteral("BitSize"));
    record->_Do(m_dwBitSize);
}

int CAppParamArray::_GetFmtValue(QString& text, CAppResources* resources)
{
    (void)resources;
    text = CAppTools::Dump(m_Value.left(kShownBytes), QStringLiteral("%02X "));
    if (m_Value.size() >= kShownBytes)
        text += QStringLiteral("...");
    return 1;
}

void CAppParamArray::_Check()
{
    if (!CAppDynamic::GetPtrClass(CAppParamArray::GetThisClass(), this))
        KEL_THROW(kBadPointerText);
    CAppParam::_Check();
}

void CAppParamArray::_ResourcesInit(CAppResources* resources)
{
    kel::detail::CreateBuiltInProfile(resources, QStringLiteral("CAppParamArray"),
                                      QStringLiteral("Param Array"), QStringLiteral("Array"), true,
                                      kel::detail::ProfileIcons::Value);
}
