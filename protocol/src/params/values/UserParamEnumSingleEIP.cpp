/*
 * Keeps the CIP attributes and raw numbers of an EDS entry beside the enumeration that the base
 * class holds. SetEdsAttributes fills the attributes in one call, the raw numbers are set one by
 * one, and Serialize passes both groups to a record after the base's own data.
 */
#include "UserParamEnumSingleEIP.h"

#include "CAppDynamic.h"
#include "CAppRecord.h"
#include "CAppToolsType.h"
#include "UserParamProfile.h"

KEL_IMPLEMENT_DYNCREATE(CUserParamEnumSingleEIP, CAppParamEnumSingle)
KEL_IMPLEMENT_REGISTER(CUserParamEnumSingleEIP, u"Param EnumSingleEIP")

void CUserParamEnumSingleEIP::_ResourcesInit(CAppResources* resources)
{
    CreateEdsParamProfile(resources, QStringLiteral("CUserParamEnumSingleEIP"), QStringLiteral("EnumSingle"),
                          QStringLiteral("Param EnumSingleEIP"), "src\\user\\UserParamEnumSingleEIP", 29);
}

CUserParamEnumSingleEIP::CUserParamEnumSingleEIP() = default;

CUserParamEnumSingleEIP::CUserParamEnumSingleEIP(const QString& name)
{
    SetName(name);
}

CUserParamEnumSingleEIP::~CUserParamEnumSingleEIP() = default;

int CUserParamEnumSingleEIP::SetEdsAttributes(quint16 dataSize, quint8 pathSize, const QString& path,
                                              quint16 descriptor, quint32 kelType, quint32 edsType)
{
    m_nEdsType = edsType;
    m_wDataSize = dataSize;
    m_byPathSize = pathSize;
    m_strCIPPath = path.trimmed();
    m_wDescriptor = descriptor;
    m_nKelType = kelType;
    // The fallback reads the value type's width in bits and divides by 8, so a 32-bit type given
    // with size 0 is stored as 4 bytes. A size other than 0 is kept even when it differs from the
    // type's width.
    if (m_wDataSize == 0)
        m_wDataSize = static_cast<quint16>(CAppTools::Type(kelType).GetBitSize() / 8);
    return 1;
}

void CUserParamEnumSingleEIP::Serialize(CAppRecord* record)
{
    // The base's data goes first. After it each SetName labels the value of the _Do that follows,
    // so a new member needs its own pair.
    CAppParamEnumSingle::Serialize(record);
    record->SetName(QStringLiteral("m_byPathSize"));
    record->_Do(m_byPathSize);
    record->SetName(QStringLiteral("m_strCIPPath"));
    record->_Do(m_strCIPPath);
    record->SetName(QStringLiteral("m_wDescriptor"));
    record->_Do(m_wDescriptor);
    record->SetName(QStringLiteral("m_wDataSize"));
    record->_Do(m_wDataSize);
    record->SetName(QStringLiteral("m_nKelType"));
    record->_Do(m_nKelType);
    record->SetName(QStringLiteral("m_nEdsType"));
    record->_Do(m_nEdsType);
    record->SetName(QStringLiteral("m_dwCurrentValue"));
    record->_Do(m_dwCurrentValue);
    record->SetName(QStringLiteral("m_dwDefaultValue"));
    record->_Do(m_dwDefaultValue);
    record->SetName(QStringLiteral("m_dwMinValue"));
    record->_Do(m_dwMinValue);
    record->SetName(QStringLiteral("m_dwMaxValue"));
    record->_Do(m_dwMaxValue);
}
