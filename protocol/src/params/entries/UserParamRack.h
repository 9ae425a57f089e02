#pragma once
// A rack keying entry of an EDS file: the identity of the device a rack slot
// may hold (vendor, product type and code, revisions) and the slots it may
// stand in, with the name of the device's EDS file in the device library.

#include "CAppParam.h"

#include <QList>
#include <QStringList>

class CUserParamRack : public CAppParam
{
    KEL_DECLARE_DYNCREATE(CUserParamRack)

public:
    CUserParamRack();
    explicit CUserParamRack(const QString& name);
    ~CUserParamRack() override;

    // Reads the entry's tokens (keyword, number, "=", fields). 1, or 0 with
    // the number parser's error id.
    int LoadFromEds(const QStringList& tokens, int& errorId);
    // "VVVVTTTTCCCCMMmm.eds": the device library's file name of the device.
    void GetEdsFileName(QString& name) const;

    quint16 GetVendorID() const { return VendorID; }
    quint16 GetProductType() const { return ProductType; }
    quint16 GetProductCode() const { return ProductCode; }
    quint8 GetMajorRevision() const { return MajorRevision; }
    quint8 GetMinorRevision() const { return MinorRevision; }
    const QList<quint32>& GetLegalSlots() const { return LegalSlot; }

    void Serialize(CAppRecord* record) override;

private:
    friend class CAppDynamic;
    friend class CAppResources;
    static void _ResourcesInit(CAppResources* resources);
    void Reset();

    quint16 VendorID = 0;
    quint16 ProductType = 0;
    quint16 ProductCode = 0;
    quint8 MajorRevision = 0;
    quint8 MinorRevision = 0;
    QList<quint32> LegalSlot;
};
