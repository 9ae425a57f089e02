#pragma once
// A block of bytes held as a parameter (a CIP path, a connection path, a raw
// device value), with the format of one element for its editors and the
// bits it takes in raw data.

#include "CAppParam.h"
#include "KORVO_Kel_export.h"

#include <QByteArray>

class KORVO_KEL_EXPORT CAppParamArray : public CAppParam
{
    KEL_DECLARE_DYNCREATE(CAppParamArray)

public:
    CAppParamArray();
    explicit CAppParamArray(const QString& name);
    ~CAppParamArray() override;

    // The bytes themselves and their count.
    char* GetData() { return m_Value.data(); }
    unsigned GetSize() const { return static_cast<unsigned>(m_Value.size()); }
    using CAppParam::GetData;
    using CAppParam::SetData;
    void GetData(QByteArray& bytes) override;
    void SetData(const QByteArray& bytes) override;
    // The bytes become a copy of length bytes from the pointer.
    void SetData(const char* bytes, int length);

    // The byte count that the bit size fixes, else MaxSize.
    unsigned GetMaxSize() const;
    // Sets MaxSize and resizes the bytes to GetMaxSize (new bytes 0).
    void SetMaxSize(unsigned maxSize);
    // The bit size, or 0 (reported) when the bytes cannot hold it.
    unsigned GetBitSize() override;
    void SetBitSize(unsigned bitSize) override { m_dwBitSize = bitSize; }
    void GetFormat(QString& format) const { format = m_strFormat; }
    unsigned GetDumpOptions() const { return m_dwDumpOptions; }
    void SetDumpOptions(unsigned options) { m_dwDumpOptions = options; }

    void DataSerialize(CAppDataRecord* record) override;
    void Serialize(CAppRecord* record) override;

protected:
    // Each byte as "%02X " (at most ten, then "...").
    int _GetFmtValue(QString& text, CAppResources* resources) override;
    void _Check() override;

    QByteArray m_Value;
    QString m_strFormat = QStringLiteral("%d");

private:
    friend class CAppDynamic;
    friend class CAppResources;
    static void _ResourcesInit(CAppResources* resources);

    quint32 m_dwMaxSize = 1024;
    quint32 m_dwBitSize = 0;
    quint32 m_dwDumpOptions = 0;
};
