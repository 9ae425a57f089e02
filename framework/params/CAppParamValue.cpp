/*
 * Keeps one variant together with its size settings, and hands it out and takes it in by copy,
 * with no conversion. Serialize passes the base class's members first and then its own three to
 * the record, each under a name set just before it.
 */
#include "CAppParamValue.h"

#include "CAppDynamic.h"
#include "CAppException.h"
#include "CAppParamProfiles.h"
#include "CAppRecord.h"

namespace {
constexpr unsigned kBadPointerText = 57811;
constexpr unsigned kDefaultTextLimit = 255;
} // namespace

KEL_IMPLEMENT_DYNCREATE(CAppParamValue, CAppParam)

CAppParamValue::CAppParamValue() = default;

CAppParamValue::CAppParamValue(const QString& name)
{
    SetName(name);
}

CAppParamValue::~CAppParamValue() = default;

unsigned CAppParamValue::GetTextLimit() const
{
    // The 255 is worked out on each call and never stored, so a MaxSize of 0 is serialized as 0
    // and keeps meaning the default.
    return m_dwMaxSize ? m_dwMaxSize : kDefaultTextLimit;
}

void CAppParamValue::DataSerialize(CAppDataRecord* record)
{
    DataSerializeValue(record);
}

void CAppParamValue::SetBitSize(unsigned bitSize)
{
    m_dwBitSize = bitSize;
}

unsigned CAppParamValue::GetBitSize()
{
    return m_dwBitSize;
}

void CAppParamValue::Serialize(CAppRecord* record)
{
    CAppParam::Serialize(record);
    record->SetName(QStringLiteral("Value"));
    record->_Do(m_Value);
    record->SetName(QStringLiteral("MaxSize"));
    record->_Do(m_dwMaxSize);
    record->SetName(QStringLiteral("BitSize"));
    record->_Do(m_dwBitSize);
}

CAppVariant CAppParamValue::GetVariant()
{
    return m_Value;
}

void CAppParamValue::SetVariant(const CAppVariant& value)
{
    m_Value = value;
}

void CAppParamValue::_Check()
{
    // The class is named explicitly, so a derived object is tested against CAppParamValue and not
    // against its own class. This comes before the base check, which relies on a valid object.
    if (!CAppDynamic::GetPtrClass(CAppParamValue::GetThisClass(), this))
        KEL_THROW(kBadPointerText);
    CAppParam::_Check();
}

void CAppParamValue::_ResourcesInit(CAppResources* resources)
{
    kel::detail::CreateBuiltInProfile(resources, QStringLiteral("CAppParamValue"),
                                      QStringLiteral("Param Value"), QStringLiteral("String"), true,
                                      kel::detail::ProfileIcons::Value);
}
