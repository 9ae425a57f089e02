#pragma once
// A mailbox message held as a structure: a 48-byte header of 20 fields and
// a 1536-byte data area, 1584 bytes in all.

#include "CAppParamStruct.h"
#include "KORVO_Kel_export.h"

class KORVO_KEL_EXPORT CAppParamMail : public CAppParamStruct
{
    KEL_DECLARE_DYNCREATE(CAppParamMail)

public:
    static constexpr quint16 kFieldCount = 21;
    static constexpr quint16 kByteLength = 1584;
    // The fields of a mailbox message; the last one is the data area.
    static const ST_STRUCTDESC m_Header[kFieldCount];

    CAppParamMail();
    ~CAppParamMail() override;

    void Serialize(CAppRecord* record) override;

protected:
    // "Codef : " and the codef field.
    int _GetFmtValue(QString& text, CAppResources* resources) override;

private:
    friend class CAppDynamic;
    friend class CAppResources;
    static void _ResourcesInit(CAppResources* resources);
};
