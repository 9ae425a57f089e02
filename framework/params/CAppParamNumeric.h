#pragma once
// A value held in a declared numeric type, with unit, minimum, maximum and
// default, shown in one of the printf formats that its profile lists
// ("SYS_FORMAT_VALUE"). Its check fills the limits from the type and keeps
// minimum, default and value in order.

#include "CAppParamValue.h"
#include "CAppTools.h"
#include "CAppToolsType.h"
#include "KORVO_Kel_export.h"

class CAppParamListKey;

class KORVO_KEL_EXPORT CAppParamNumeric : public CAppParamValue
{
    KEL_DECLARE_DYNCREATE(CAppParamNumeric)

public:
    CAppParamNumeric();
    explicit CAppParamNumeric(const QString& name);
    ~CAppParamNumeric() override;

    CAppTools::Type GetType() const { return m_Type; }
    void SetType(unsigned type) { m_Type = CAppTools::Type(static_cast<quint32>(type)); }

    // Copies; an empty variant means none (the type's limit for Min and Max).
    CAppVariant GetDefaultValue() const { return m_Default; }
    CAppVariant GetMinValue() const { return m_Min; }
    CAppVariant GetMaxValue() const { return m_Max; }
    // Stored as given, without conversion.
    void SetDefaultValue(const CAppVariant& value) { m_Default = value; }
    void SetMinValue(const CAppVariant& value) { m_Min = value; }
    void SetMaxValue(const CAppVariant& value) { m_Max = value; }
    void SetUnit(const QString& unit) { m_strUnit = unit; }

    // The base of the chosen format; decimal without resources or list.
    CAppTools::EN_BASE GetBase(CAppResources* resources);
    // Chooses the first listed format of that base (none: unchanged).
    void SetBase(CAppTools::EN_BASE base, CAppResources* resources);
    // The bases the listed formats offer.
    virtual unsigned GetAllowedBases(CAppResources* resources);

    void Serialize(CAppRecord* record) override;

    using CAppParamValue::SetVariant;
    // Converts the value to the type (a failed conversion is reported and
    // the value kept as it was), then stores it.
    void SetVariant(const CAppVariant& value) override;
    // Non-zero: the value becomes the default; 0: back to the default.
    void LoadDefault(int save) override;

    // The lowest and highest value of a type, empty for a type without.
    static CAppVariant LowestOfType(quint32 type);
    static CAppVariant HighestOfType(quint32 type);

protected:
    int _GetFmtValue(QString& text, CAppResources* resources) override;
    QString _GetUnit(CAppResources* resources) override;
    void _Check() override;

private:
    friend class CAppDynamic;
    friend class CAppResources;
    static void _ResourcesInit(CAppResources* resources);

    // The profile's format list, or null.
    CAppParamListKey* FormatList(CAppResources* resources);
    QString FormatInList(const QString& format, const CAppVariant& value);

    CAppVariant m_Default;
    CAppVariant m_Min;
    CAppVariant m_Max;
    QString m_strUnit;
    CAppTools::Type m_Type{quint32(CAppVariant::VT_I4)};
    quint32 m_dwBase = 0;
};
