#pragma once
// The writing side of the binary stream: the stream that lays out the
// sections, and the record that turns one parameter's members into its
// element.

#include "CAppParam.h"
#include "CAppRecord.h"
#include "CAppStreamBinStream.h"

#include <memory>
#include <unordered_map>

class CAppRuntimeClass;

class CAppStreamBin::SaveStream : public CAppStreamBin::Stream
{
public:
    // Writes the whole tree into the empty byte stream; the rule, when
    // given, is owned from here on.
    SaveStream(CAppToolsBin::Stream* buffer, CAppParam* root, CAppRuleParam* rule);
    ~SaveStream() override;

    // Appends 12 placeholder bytes and gives their offset.
    quint32 BeginElement();
    // Writes the header {end of the stream, id, type} at the offset.
    void EndElement(quint32 id, quint32 offset, quint32 type);
    // Whether the parameter is written (no rule, or the rule accepts it).
    bool IsSerializable(CAppParam* param);
    void WriteWord(quint32 value);

    // What the stream keeps of one class of parameter: the number of its
    // class name (entered when the first element of the class is closed,
    // after its members) and the names its members were written under.
    struct Kind
    {
        bool hasClassId = false;
        quint32 classId = 0;
        KindNames names;
    };
    Kind& KindOf(CAppParam* param) { return m_kinds[param->GetRuntimeClass()]; }
    quint32 ClassId(Kind& kind, CAppParam* param);

private:
    void WriteHeader();
    void WriteParam(CAppParam* root);
    void WriteStrings();

    std::unique_ptr<CAppRuleParam> m_pRule;
    // Node-based: a record keeps its kind while others are entered.
    std::unordered_map<const CAppRuntimeClass*, Kind> m_kinds;
};

class CAppStreamBin::SaveRecord : public CAppRecord
{
public:
    SaveRecord(SaveStream* stream, CAppParam* param);
    SaveRecord(SaveRecord* parent, CAppParam* param);
    ~SaveRecord() override;

    int GetField() override;
    void Serialize(void* element, unsigned index) override;
    void Validate() override;

    // Writes the parameter's members through this record and closes its
    // element.
    void Write(CAppParam* param);

private:
    void Init(SaveStream* stream, CAppParam* param);
    void EndElement(quint32 id, quint32 offset, quint32 type);
    void WriteBytes(const void* bytes, quint32 count);
    void WriteVariant(const CAppVariant& value);

    SaveStream* m_pStream = nullptr;
    bool m_bSelected = false;
    quint32 m_dwParamOffset = 0;
    SaveStream::Kind* m_pKind = nullptr;
    // The place of the member being written among the record's members.
    size_t m_nMember = 0;
    quint32 m_dwFieldOffset = 0;
};
