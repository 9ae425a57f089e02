#pragma once
// The numeric parameter of an EDS "Param" entry (integer or REAL): the CIP
// attributes of the entry and its scaling, the scaled display text and the
// way back from typed scaled text to the raw value.

#include "CAppParamNumeric.h"

#include <QStringList>

class CUserParamNumericEIP : public CAppParamNumeric
{
    KEL_DECLARE_DYNCREATE(CUserParamNumericEIP)

public:
    // Descriptor bits the model reads.
    enum : quint16 {
        DESC_SCALING = 0x0004,
        DESC_READ_ONLY = 0x0010,
        DESC_EXTENDED_PRECISION = 0x0040,
        DESC_ENUM_AND_VALUES = 0x0100,
        DESC_NOT_DISPLAYED = 0x0200,
    };
    // The largest decimal precision and REAL digit count shown.
    static constexpr quint8 kMaxPrecision = 9;
    static constexpr quint16 kMaxFloatDigits = 80;

    CUserParamNumericEIP();
    explicit CUserParamNumericEIP(const QString& name);
    ~CUserParamNumericEIP() override;

    // Reads the entry's fields (element n + 2 is EDS field n); the caller has
    // set the value type. 1, or 0 with the refused number's error id.
    int LoadFromEds(const QStringList& fields, quint32 edsType, int& errorId);

    QString FormatScaledValue(const CAppVariant& value, int& scaled);
    QString FormatFloatValue(const CAppVariant& value, int& scaled);
    CAppVariant ParseScaledValue(const QString& text);
    static int IsDecimalText(const QString& text);

    unsigned GetAllowedBases(CAppResources* resources) override;
    void Serialize(CAppRecord* record) override;

    quint16 GetDescriptor() const { return m_wDescriptor; }
    quint16 GetDataSize() const { return m_wDataSize; }
    QString GetCIPPath() const { return m_strCIPPath; }
    quint8 GetPathSize() const { return m_byPathSize; }
    quint16 GetScalingMultiplier() const { return m_wScalingMultiplier; }
    quint16 GetScalingDivider() const { return m_wScalingDivider; }
    quint16 GetScalingBase() const { return m_wScalingBase; }
    qint16 GetScalingOffset() const { return m_nScalingOffset; }
    quint8 GetDecimalPrecision() const { return m_byDecimalPrecision; }
    quint16 GetFloatDigits() const { return m_wFloatDigits; }
    quint32 GetEdsType() const { return m_nEdsType; }

protected:
    int _GetFmtValue(QString& text, CAppResources* resources) override;

    bool IsReal() const { return static_cast<quint32>(GetType()) == CAppVariant::VT_R4; }

    quint8 m_byPathSize = 0;
    QString m_strCIPPath;
    quint16 m_wDescriptor = 0;
    quint16 m_wScalingMultiplier = 0;
    quint16 m_wScalingDivider = 0;
    quint16 m_wScalingBase = 0;
    qint16 m_nScalingOffset = 0;
    quint8 m_byDecimalPrecision = 0;
    quint16 m_wDataSize = 0;
    quint16 m_wFloatDigits = 10;
    quint32 m_nEdsType = 0;

private:
    friend class CAppDynamic;
    friend class CAppResources;
    static void _ResourcesInit(CAppResources* resources);

    // Reads the numbers of the scaling fields and the precision.
    bool LoadScaling(const QStringList& fields, int& errorId);
};

// Reports the descriptor bits the system does not support (bits 3 and 10)
// as warnings naming the parameter.
void ReportUnsupportedDescriptorBits(quint16 descriptor, CAppParam* param);

// Element index of the field list: element n + 2 holds EDS field n. An
// element the list does not hold reads as an empty text.
QString EdsField(const QStringList& fields, int index);
