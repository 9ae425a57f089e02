#pragma once
// The writing side of the binary stream: the stream that lays out the
// sections, and the record that turns one parameter's members into its
// element.

#include "CAppRecord.h"
#include "CAppStreamBinStream.h"

#include <memory>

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

private:
    void WriteHeader();
    void WriteParam(CAppParam* root);
    void WriteStrings();

    std::unique_ptr<CAppRuleParam> m_pRule;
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
    void EndElement(const QString& name, quint32 offset, quint32 type);
    void WriteBytes(const void* bytes, quint32 count);
    void WriteVariant(const CAppVariant& value);

    SaveStream* m_pStream = nullptr;
    bool m_bSelected = false;
    quint32 m_dwParamOffset = 0;
    QString m_strClassName;
    quint32 m_dwFieldOffset = 0;
};
