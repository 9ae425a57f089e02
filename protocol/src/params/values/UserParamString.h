#pragma once
// The STRING parameter of an EDS "Param" entry: a text value with its
// minimum and maximum lengths and the CIP attributes of the entry.

#include "CAppParamValue.h"

#include <QStringList>

class CUserParamString : public CAppParamValue
{
    KEL_DECLARE_DYNCREATE(CUserParamString)

public:
    // The longest minimum or maximum length an entry may give.
    static constexpr quint32 kMaxLength = 65535;

    CUserParamString();
    explicit CUserParamString(const QString& name);
    ~CUserParamString() override;

    // Reads the entry's fields; pads or cuts the default text in the list
    // itself. 1, or 0 with the refusal in the message.
    int LoadFromEds(QStringList& fields, QString& message);
    quint32 GetMaxSizeString() const { return m_dwMaxSizeString; }
    quint32 GetMinSizeString() const { return m_dwMinSizeString; }
    quint16 GetDescriptor() const { return m_wDescriptor; }
    QString GetCIPPath() const { return m_strCIPPath; }
    quint8 GetPathSize() const { return m_byCIPPathSize; }
    QString GetDefaultText() const { return m_strDefaultValue; }

    void Serialize(CAppRecord* record) override;

private:
    friend class CAppDynamic;
    friend class CAppResources;
    static void _ResourcesInit(CAppResources* resources);

    QString m_strCIPPath;
    quint8 m_byCIPPathSize = 0;
    quint16 m_wDescriptor = 0;
    quint32 m_dwMaxSizeString = 0xFFFFFFFFu;
    quint32 m_dwMinSizeString = 0;
    QString m_strDefaultValue;
};

// Link path size, link path and descriptor of a string or byte-array entry,
// with the flags the descriptor sets and the report of unsupported bits.
// 1, or 0 with 11177 naming the entry and the field.
int LoadEdsCipFields(CAppParam* param, const QStringList& fields, quint8& pathSize, QString& path,
                     quint16& descriptor, QString& message);

// A length or size of the entry: the number, or none when it does not read
// or lies beyond 65535.
bool ReadEdsLength(const QString& text, quint32& length);
