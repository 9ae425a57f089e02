#pragma once
// An enumeration that stands for an EDS parameter (a bit string, a BOOL or
// an enumerated number): the CIP attributes of the entry and the raw
// current, default, minimum and maximum numbers.

#include "CAppParamEnumSingle.h"

class CUserParamEnumSingleEIP : public CAppParamEnumSingle
{
    KEL_DECLARE_DYNCREATE(CUserParamEnumSingleEIP)

public:
    CUserParamEnumSingleEIP();
    explicit CUserParamEnumSingleEIP(const QString& name);
    ~CUserParamEnumSingleEIP() override;

    // A data size of 0 becomes the value type's size in bytes. Answers 1.
    int SetEdsAttributes(quint16 dataSize, quint8 pathSize, const QString& path, quint16 descriptor,
                         quint32 kelType, quint32 edsType);
    void SetEdsType(quint32 edsType) { m_nEdsType = edsType; }
    quint32 GetEdsType() const { return m_nEdsType; }
    quint16 GetDescriptor() const { return m_wDescriptor; }
    quint16 GetDataSize() const { return m_wDataSize; }
    quint8 GetPathSize() const { return m_byPathSize; }
    QString GetCIPPath() const { return m_strCIPPath; }
    quint32 GetKelType() const { return m_nKelType; }

    // The raw numbers; the default ones hide the base's default entry,
    // which stays reachable through CAppParamEnumSingle.
    void SetCurrentValue(quint32 value) { m_dwCurrentValue = value; }
    quint32 GetCurrentValue() const { return m_dwCurrentValue; }
    void SetDefaultValue(quint32 value) { m_dwDefaultValue = value; }
    quint32 GetDefaultValue() const { return m_dwDefaultValue; }
    void SetMinValue(quint32 value) { m_dwMinValue = value; }
    quint32 GetMinValue() const { return m_dwMinValue; }
    void SetMaxValue(quint32 value) { m_dwMaxValue = value; }
    quint32 GetMaxValue() const { return m_dwMaxValue; }

    void Serialize(CAppRecord* record) override;

private:
    friend class CAppDynamic;
    friend class CAppResources;
    static void _ResourcesInit(CAppResources* resources);

    quint16 m_wDataSize = 0;
    quint8 m_byPathSize = 0;
    QString m_strCIPPath;
    quint16 m_wDescriptor = 0;
    quint32 m_nKelType = 19;
    quint32 m_nEdsType = 0;
    quint32 m_dwDefaultValue = 0;
    quint32 m_dwCurrentValue = 0;
    quint32 m_dwMinValue = 0;
    quint32 m_dwMaxValue = 0xFFFFFFFFu;
};
