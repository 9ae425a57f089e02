#pragma once
// A numeric EDS parameter whose values may also be picked by name (the
// entry allows both enumerated and individual values).

#include "UserParamNumericEIP.h"

#include <QList>
#include <QStringList>

class CUserParamNumAndEnum : public CUserParamNumericEIP
{
    KEL_DECLARE_DYNCREATE(CUserParamNumAndEnum)

public:
    CUserParamNumAndEnum();
    explicit CUserParamNumAndEnum(const QString& name);
    ~CUserParamNumAndEnum() override;

    // Sets the CIP and scaling attributes and the value type; answers 1.
    int SetEdsAttributes(quint16 dataSize, quint8 pathSize, const QString& path, quint16 descriptor,
                         quint32 edsType, quint16 valueType, quint16 multiplier, quint16 divider,
                         quint16 base, qint16 offset, quint8 precision, quint16 floatDigits);

    // Appends a named value; a REAL value is kept as its float's bits.
    void AddEntry(const CAppVariant& value, const QString& name);
    // 1 and the first name of a value equal to this one (REAL: exactly).
    int ValueToText(const CAppVariant& value, QString& name) const;
    // 1 and the value of the first entry with exactly this name.
    int TextToValue(const QString& name, CAppVariant& value) const;
    // Typed text to a value of the parameter's type; error 1 when it is not.
    CAppVariant ParseValueText(const QString& text, int& error) const;
    void GetValueTexts(QStringList& names) const { names = m_strValueArray; }

    void Serialize(CAppRecord* record) override;

protected:
    int _GetFmtValue(QString& text, CAppResources* resources) override;

private:
    friend class CAppDynamic;
    friend class CAppResources;
    static void _ResourcesInit(CAppResources* resources);

    QList<quint32> m_dwValueArray;
    QStringList m_strValueArray;
};
