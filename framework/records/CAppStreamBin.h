#pragma once
// The binary parameter stream: stores a parameter tree as nested elements
// {end, id, type} whose members are found again by name, into a file or a
// memory snapshot, and copies trees into each other without bytes between.

#include "CAppParamGroup.h"
#include "CAppToolsBin.h"
#include "KORVO_Kel_export.h"

#include <QString>
#include <QStringList>

class CAppParam;
class CAppRuleParam;

class KORVO_KEL_EXPORT CAppStreamBin
{
public:
    // The 12-byte header of every element of the format.
    struct ST_FIELD
    {
        quint32 end = 0;  // offset of the first byte after the element
        quint32 id = 0;   // reserved id or index into the name table
        quint32 type = 0; // record type code, 0x803 for a section
    };

    // Ids that stand for themselves rather than for a string of the table.
    enum : quint32 {
        ID_IDENT_VALUE = 0xFFFF0000u,
        ID_VERSION_VALUE = 0xFFFF0001u,
        ID_HEADER_SECTION = 0xFFFF0002u,
        ID_DATA_SECTION = 0xFFFF0003u,
        ID_STRING_SECTION = 0xFFFF0004u,
    };
    static constexpr quint32 kIdentValue = 0x12345678u;
    static constexpr quint32 kVersionValue = 0x07082001u;

    class Stream;
    class SaveStream;
    class SaveRecord;
    class LoadStream;
    class LoadRecord;
    class CloneRecord;
    class CloneSource;

    // Writes the tree below the parameter to the file; the rule, when given,
    // selects the parameters written and is deleted before the call returns.
    // The old file is replaced only once the new one is complete; a file
    // that cannot be written raises "File not created".
    static void Save(CAppParam* param, const QString& fileName, CAppRuleParam* rule = nullptr);
    // The stored tree as a new object of the stored group class, owned by
    // the caller; null when the file cannot be opened or holds no
    // parameter. A damaged file raises, naming the file.
    static CAppParamGroup* Load(const QString& fileName);

    // A snapshot of the whole tree in memory, owned by the caller.
    static CAppToolsBin::Stream* CreateUndo(CAppParam* param);
    // Reads a snapshot back into the existing parameter; the children of
    // its groups are made anew.
    static void MakeUndo(CAppToolsBin::Stream* stream, CAppParam* param);

    // Copies the source into the target: members are overwritten, children
    // with a known key merged, new children added, the others kept.
    static void MergeParam(CAppParam* target, CAppParam* source);
    // For each key: what the source has there and the target lacks.
    static void AddParams(CAppParamGroup* target, CAppParamGroup* source, const QStringList& keys);
    static void AddGroupParams(CAppParam* target, CAppParamGroup* source);

    // Non-zero: the name tables of the following reads are 8-bit (files of
    // older versions); 0 restores UTF-16 strings.
    static void NonUnicode(int on);
    static bool IsNonUnicode();

    CAppStreamBin() = delete;

private:
    static bool m_bNonUnicode;
};
