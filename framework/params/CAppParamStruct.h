#pragma once
// A byte array whose bytes are described by a table of named, typed fields,
// read and written field by field, least significant byte first.

#include "CAppParamArray.h"
#include "KORVO_Kel_export.h"

class KORVO_KEL_EXPORT CAppParamStruct : public CAppParamArray
{
    KEL_DECLARE_DYNCREATE(CAppParamStruct)

public:
    // One field of a structure. As a record it takes 106 bytes: the name as
    // 50 UTF-16 units (the last one 0), then offset, type and count as
    // 16-bit words, all least significant byte first.
    struct KORVO_KEL_EXPORT ST_STRUCTDESC
    {
        static constexpr int kNameLength = 50;
        static constexpr int kRecordSize = kNameLength * 2 + 3 * 2;

        char16_t name[kNameLength];
        // In bytes from the start of the structure.
        quint16 offset;
        // A variant type number; 0x2000 added marks an array of elements.
        quint16 type;
        // Count of elements.
        quint16 count;

        QString GetName() const;
        // Appends the record's bytes.
        void Write(QByteArray& bytes) const;
        // Reads the record at the position; false when the bytes end first.
        static bool Read(const QByteArray& bytes, qsizetype position, ST_STRUCTDESC& field);
    };

    CAppParamStruct();
    ~CAppParamStruct() override;

    // Takes the table (not owned, it must outlive the parameter) and sizes
    // the bytes to the length.
    void DeclareStructure(const ST_STRUCTDESC* table, quint16 fieldCount, quint16 length);
    quint16 GetFieldCount() const { return m_wFieldCount; }
    // The table's entries of a field; an index past the table raises.
    QString GetFieldName(unsigned index) const;
    quint16 GetFieldOffset(unsigned index) const;
    quint16 GetFieldType(unsigned index) const;
    quint16 GetFieldSize(unsigned index) const;

    // The field read from the bytes by its type: 8-, 16- and 32-bit numbers,
    // type 30 a text of UTF-16 units up to the first 0 (at most 100); other
    // types give an empty variant. Bytes too short for the field raise.
    CAppVariant GetField(unsigned index) const;
    // The field's bytes: its count times 2 for 16-bit types, times 4 for
    // 32-bit types, else times 1.
    void GetField(unsigned index, QByteArray& bytes) const;
    // Writes a value into a field of the types that GetField reads (a text
    // is cut to the field and ended by a 0 when there is room). False, after
    // reporting it, when the value does not convert; other types are left.
    bool SetField(unsigned index, const CAppVariant& value);

    void Serialize(CAppRecord* record) override;

private:
    friend class CAppDynamic;
    friend class CAppResources;
    static void _ResourcesInit(CAppResources* resources);

    const ST_STRUCTDESC& Field(unsigned index) const;
    // Raises when the bytes do not reach offset + length.
    void RequireBytes(unsigned offset, unsigned length) const;

    const ST_STRUCTDESC* m_pStructDesc = nullptr;
    quint16 m_wFieldCount = 0;
};
