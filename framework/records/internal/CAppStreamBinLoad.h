#pragma once
// The reading side of the binary stream: the stream that finds the
// sections and the name table, and the record that serves one parameter's
// members from its element by name. Every offset is checked against the
// element around it, so a damaged file is refused, never followed.

#include "CAppRecord.h"
#include "CAppStreamBinStream.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

class CAppStreamBin::LoadStream : public CAppStreamBin::Stream
{
public:
    // Reads the whole byte stream into the root: a null root receives a new
    // object of the stored class (of the base class given), which stays null
    // when the data section is empty.
    LoadStream(CAppToolsBin::Stream* buffer, CAppParam*& root,
               const CAppRuntimeClass* rootBase = CAppParam::GetThisClass());
    ~LoadStream() override;

    // The header of the element at the stream's place, which must lie
    // within the limit; the stream is left after the header.
    ST_FIELD ReadField(quint32 limit);
    // The name of the id upper-cased (the form fields are matched in).
    QString GetUpperName(quint32 id) const;
    // Nesting of parameters being read, bounded so that a hostile file
    // cannot exhaust the stack.
    void EnterParam();
    void LeaveParam() { --m_nDepth; }

    // The lists of the record being made at the current nesting, emptied:
    // records of one nesting follow each other, so their storage is reused
    // instead of being allocated for every parameter.
    struct RecordBuffers;
    RecordBuffers& Buffers();

private:
    struct Section
    {
        quint32 dataOffset = 0;
        quint32 end = 0;
    };

    void ReadSections();
    void ReadHeader();
    void ReadStrings();
    void ReadParam(CAppParam*& root, const CAppRuntimeClass* rootBase);
    const Section& RequireSection(const QString& name) const;

    QHash<QString, Section> m_sections;
    std::vector<QString> m_upperNames;
    unsigned m_nDepth = 0;
    std::vector<std::unique_ptr<RecordBuffers>> m_buffers;
};

class CAppStreamBin::LoadRecord : public CAppRecord
{
public:
    // Scans the field headers from the stream's place to the end of the
    // parameter's element.
    LoadRecord(LoadStream* stream, quint32 end);
    ~LoadRecord() override;

    int IsModeLoad() override { return 1; }
    CAppParamGroup::EN_ADD_MODE GetAddMode() override { return CAppParamGroup::ADD_KEY; }
    int GetField() override;
    unsigned GetCount() override;
    void Serialize(void* element, unsigned index) override;

    // Creates the object of the class named by the element when the
    // pointer is null, then reads its members from the element.
    static void ReadObject(LoadStream* stream, const ST_FIELD& header, CAppParam*& object,
                           const CAppRuntimeClass* base);

    struct Field
    {
        ST_FIELD header;
        quint32 dataOffset = 0; // for children: their place in the list
        quint32 count = 0;
    };

private:
    void ScanChildren(size_t place);
    void CheckStoredType(const Field& field) const;
    void ReadElement(void* element, quint32 memberCode, const Field& field);
    void ReadChild(CAppParam*& child, const Field& field, unsigned index);
    void ReadVariant(CAppVariant& value, const Field& field);
    void ReadBytes(void* destination, quint32 count);
    quint32 ReadWord();

    // The place of the field of that upper-cased name, or -1.
    int FindName(const QString& name) const;
    void AddName(const QString& upperName, int place);

    LoadStream* m_pStream;
    LoadStream::RecordBuffers& m_buffers;
    std::vector<Field>& m_fields;
    // A parameter has a handful of fields: they are searched in order, and
    // only a crowd of them (a damaged file) gets an index.
    std::vector<std::pair<QString, int>>& m_names;
    std::unique_ptr<QHash<QString, int>>& m_pNameIndex;
    int m_nCurrent = -1;
    // Members are read back in the order they were written: the search for
    // the next name starts after the one found last.
    mutable size_t m_nNameHint = 0;
};
