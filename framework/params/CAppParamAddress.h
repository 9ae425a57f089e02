#pragma once
// A byte array read as an address of a fixed number of one-byte parts (an
// IPv4 address by default: four parts of at most 255 joined by "."), with a
// default and a text shown instead when the parameter is read-only.

#include "CAppParamArray.h"
#include "KORVO_Kel_export.h"

class KORVO_KEL_EXPORT CAppParamAddress : public CAppParamArray
{
    KEL_DECLARE_DYNCREATE(CAppParamAddress)

public:
    CAppParamAddress();
    explicit CAppParamAddress(const QString& name);
    ~CAppParamAddress() override;

    int GetPartNumber() const { return m_nPartNumber; }
    // Sets the part count and resizes the default and the value to it; a
    // negative count raises.
    void SetPartNumber(int partNumber);
    int GetMax() const { return m_nMaxPartValue; }
    void SetMax(int maxPartValue) { m_nMaxPartValue = maxPartValue; }
    void GetSeparator(QString& separator) const { separator = m_strSeparator; }
    void SetSeparator(const QString& separator) { m_strSeparator = separator; }
    void SetReadOnlyValue(const QString& text) { m_strReadOnlyValue = text; }
    void GetDefaultValue(QByteArray& bytes) const { bytes = m_Default; }
    void SetDefaultValue(const QByteArray& bytes) { m_Default = bytes; }

    // 1 when the value is empty or all its bytes are 0.
    int IsNull() const;
    // 1 when every byte of the value equals the given array's byte at the
    // same index; a shorter array raises.
    int IsSameAddress(const QByteArray& bytes) const;

    void Serialize(CAppRecord* record) override;
    // Non-zero: the value becomes the default; 0: back to the default.
    void LoadDefault(int save) override;

protected:
    int _GetFmtValue(QString& text, CAppResources* resources) override;
    void _Check() override;

private:
    friend class CAppDynamic;
    friend class CAppResources;
    static void _ResourcesInit(CAppResources* resources);

    QByteArray m_Default;
    QString m_strSeparator = QStringLiteral(".");
    qint32 m_nMaxPartValue = 255;
    qint32 m_nPartNumber = 4;
    QString m_strReadOnlyValue;
};
