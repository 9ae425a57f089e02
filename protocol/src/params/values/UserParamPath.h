#pragma once
// The byte-array parameter of an EDS "Param" entry: an EPATH written as
// hexadecimal bytes, and the types the system keeps as raw bytes (64-bit
// numbers, LREAL, times and dates, counted strings, engineering units).

#include "CAppParamArray.h"

#include <QStringList>

class CUserParamPath : public CAppParamArray
{
    KEL_DECLARE_DYNCREATE(CUserParamPath)

public:
    // The most bytes an EPATH default holds.
    static constexpr int kMaxPathBytes = 2000;

    CUserParamPath();
    explicit CUserParamPath(const QString& name);
    ~CUserParamPath() override;

    // An EPATH entry (a default of hexadecimal bytes).
    int LoadFromEds(const QStringList& fields, QString& message);
    // The other byte-array types, by the entry's data type.
    int LoadFixedTypeFromEds(const QStringList& fields, QString& message);
    // Link path size, link path and descriptor.
    int LoadCommonEdsFields(const QStringList& fields, QString& message);
    // The byte sizes of a counted string: minimum and maximum length times
    // the data size; nothing when a number does not read or a size passes
    // 65535 bytes.
    void GetSizeBounds(const QStringList& fields, quint32& minimum, quint32& maximum) const;

    quint32 GetMinSizePath() const { return m_dwMinSizePath; }
    quint32 GetMaxSizePath() const { return m_dwMaxSizePath; }
    quint16 GetDescriptor() const { return m_wDescriptor; }
    QString GetCIPPath() const { return m_strCIPPath; }
    quint8 GetPathSize() const { return m_byCIPPathSize; }
    QByteArray GetDefaultBytes() const { return m_oByteArrayDefault; }

    void Serialize(CAppRecord* record) override;

private:
    friend class CAppDynamic;
    friend class CAppResources;
    static void _ResourcesInit(CAppResources* resources);

    // Pads the default to the minimum byte count (only with a real maximum).
    void PadDefault(QString& text) const;
    // The array and its default copy become the bytes.
    void SetDefaultBytes(const QByteArray& bytes);

    QString m_strCIPPath;
    quint8 m_byCIPPathSize = 0;
    quint16 m_wDescriptor = 0;
    quint32 m_dwMaxSizePath = 0xFFFFFFFFu;
    quint32 m_dwMinSizePath = 0;
    QByteArray m_oByteArrayDefault;
};

// 1 when every third character from index 2 of the trimmed text is a blank.
int IsSpacedHexString(const QString& text);
