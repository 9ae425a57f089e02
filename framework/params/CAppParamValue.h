#pragma once
// The parameter that holds one value of any type as a variant (a text, a
// number, a flag), with the text length it accepts and the bits it takes in
// raw data.

#include "CAppParam.h"
#include "KORVO_Kel_export.h"

class KORVO_KEL_EXPORT CAppParamValue : public CAppParam
{
    KEL_DECLARE_DYNCREATE(CAppParamValue)

public:
    CAppParamValue();
    // Sets the name (the key is given by the group on insertion).
    explicit CAppParamValue(const QString& name);
    ~CAppParamValue() override;

    // The longest text the value accepts: MaxSize, or 255 when it is 0.
    unsigned GetTextLimit() const;

    void DataSerialize(CAppDataRecord* record) override;
    void SetBitSize(unsigned bitSize) override;
    unsigned GetBitSize() override;
    void Serialize(CAppRecord* record) override;

    using CAppParam::GetVariant;
    using CAppParam::SetVariant;
    // A copy of the value.
    CAppVariant GetVariant() override;
    // Stores a copy of the value, whatever its type.
    void SetVariant(const CAppVariant& value) override;

protected:
    void _Check() override;

private:
    friend class CAppDynamic;
    friend class CAppResources;
    static void _ResourcesInit(CAppResources* resources);

    CAppVariant m_Value;
    quint32 m_dwMaxSize = 0;
    quint32 m_dwBitSize = 0;
};
