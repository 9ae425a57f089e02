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
    // The same where the caller knows the stream stands at the offset: the
    // loader walks every field and child header this way, so the place is
    // not asked of the stream again for each of them.
    ST_FIELD ReadFieldAt(quint32 offset, quint32 limit);
    // The name of the id upper-cased (the form fields are matched in).
    QString GetUpperName(quint32 id) const;
    // A new parameter of the class the id names, or null where the
    // registry makes none; the class is looked up once per id and file.
    CAppParam* CreateParam(quint32 classId);
    // Names are matched without regard to case: the number shared by every
    // id whose upper-cased name compares equal to it so (an id outside the
    // table raises "Bad data index").
    quint32 GetMatchId(quint32 id) const;
    // The match number of a member's name, or -1 when no name of the file
    // matches it.
    qint64 FindMatchId(const QString& name) const;
    // The member names of the records of the class named by the id (none
    // kept for an id outside the table).
    KindNames* KindOf(quint32 classId);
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
    // Per id of the table its match number; the case-folded upper-cased
    // names to theirs.
    std::vector<quint32> m_matchIds;
    QHash<QString, quint32> m_matchIndex;
    std::vector<std::unique_ptr<KindNames>> m_kinds;
    // Per class id, the class found for it (null: not looked up yet).
    std::vector<const CAppRuntimeClass*> m_classes;
    unsigned m_nDepth = 0;
    std::vector<std::unique_ptr<RecordBuffers>> m_buffers;
};

class CAppStreamBin::LoadRecord : public CAppRecord
{
public:
    // Scans the field headers from the stream's place to the end of the
    // parameter's element; the kind, when given, keeps the member names of
    // the records of the same class.
    LoadRecord(LoadStream* stream, quint32 end, Stream::KindNames* kind = nullptr);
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

    // The place of the field of that match number, or -1.
    int FindField(quint32 matchId) const;
    void AddField(quint32 matchId, int place);

    LoadStream* m_pStream;
    LoadStream::RecordBuffers& m_buffers;
    std::vector<Field>& m_fields;
    // A parameter has a handful of fields: they are searched in order, and
    // only a crowd of them (a damaged file) gets an index.
    std::vector<std::pair<quint32, int>>& m_names;
    std::unique_ptr<QHash<quint32, int>>& m_pNameIndex;
    Stream::KindNames* m_pKind;
    // The place of the member being asked for among the record's members.
    size_t m_nMember = 0;
    int m_nCurrent = -1;
    // Members are read back in the order they were written: the search for
    // the next name starts after the one found last.
    mutable size_t m_nNameHint = 0;
};
