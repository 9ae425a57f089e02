/*
 * Supplies parameters with stored values from hash tables and turns a failed check into a string
 * that a test can compare. A test fills the KelLoadRecord table that matches a member's type. The
 * record then answers by the current GetName: GetField tells whether the member exists, GetCount
 * how many elements it has, and Serialize copies out one element for each call.
 */
#pragma once
// Helpers for the tests of the parameter kinds: a sink installed for one
// scope, the message a check raises, and a record that loads members by
// name as a stored file would.
#include "CAppException.h"
#include "CAppLog.h"
#include "CAppParam.h"
#include "CAppRecord.h"
#include "CAppStringList.h"
#include "CAppToolsType.h"
#include "CAppVariant.h"
#include "KelTestSink.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QStringList>

#include <string>

// Scopes must not be nested: the destructor sets the process-wide pointer to null and does not
// restore an earlier sink, so the end of an inner scope would leave the outer one without its
// sink.
struct KelScopedSink
{
    KelScopedSink() { CAppLog::SetPtr(&sink); }
    ~KelScopedSink() { CAppLog::SetPtr(nullptr); }
    KelScopedSink(const KelScopedSink&) = delete;
    KelScopedSink& operator=(const KelScopedSink&) = delete;
    KelTestSink sink;
};

// Empty when the check passes, else the raised message without its
// "Exception >" prefix.
inline std::string kelCheckFailure(CAppParam& param)
{
    try {
        param.Check();
    } catch (const CAppException& error) {
        // Cuts the prefix by length alone, 11 characters, so "Exception >Bad value" becomes "Bad
        // value".
        return error.GetMessageW().mid(QStringLiteral("Exception >").size()).toStdString();
    }
    return std::string();
}

// Loads the members it has by name; every other member is absent.
struct KelLoadRecord : CAppRecord
{
    QHash<QString, quint32> words;
    QHash<QString, qint32> integers;
    QHash<QString, QString> texts;
    QHash<QString, QByteArray> bytes;
    QHash<QString, QList<quint32>> wordLists;
    QHash<QString, QStringList> textLists;
    QHash<QString, CAppVariant> variants;

    int IsModeLoad() override { return 1; }
    int GetField() override
    {
        const QString name = GetName();
        // A name in one table is enough, whatever type is being asked for. Use a name in one table
        // only, since GetCount takes the first match in its own order.
        return words.contains(name) || integers.contains(name) || texts.contains(name) ||
               bytes.contains(name) || wordLists.contains(name) || textLists.contains(name) ||
               variants.contains(name);
    }
    unsigned GetCount() override
    {
        const QString name = GetName();
        if (bytes.contains(name))
            return static_cast<unsigned>(bytes.value(name).size());
        if (wordLists.contains(name))
            return static_cast<unsigned>(wordLists.value(name).size());
        if (textLists.contains(name))
            return static_cast<unsigned>(textLists.value(name).size());
        // An empty variant counts as no element, although GetField still reports the member as
        // present.
        if (variants.contains(name))
            return variants.value(name).IsEmpty() ? 0 : 1;
        // Single words, integers and texts have one element; a name found in no table gets 1 as
        // well, so presence has to be asked through GetField.
        return 1;
    }
    void Serialize(void* element, unsigned index) override
    {
        const QString name = GetName();
        // The type selects the table. For a single value, a name missing from that table gives
        // zero or an empty value.
        switch (GetType()) {
        case CAppVariant::VT_UI4:
            *static_cast<quint32*>(element) = words.value(name);
            break;
        case CAppVariant::VT_I4:
            *static_cast<qint32*>(element) = integers.value(name);
            break;
        case TYPE_STRING:
            *static_cast<QString*>(element) = texts.value(name);
            break;
        // List types combine TYPE_LIST with the element type, and index must be below GetCount
        // because at() does not accept a position past the end.
        case TYPE_LIST | quint32(CAppVariant::VT_UI1):
            *static_cast<char*>(element) = bytes.value(name).at(index);
            break;
        case TYPE_LIST | quint32(CAppVariant::VT_UI4):
            *static_cast<quint32*>(element) = wordLists.value(name).at(index);
            break;
        case TYPE_LIST | TYPE_STRING:
            *static_cast<QString*>(element) = textLists.value(name).at(index);
            break;
        case CAppVariant::VT_VARIANT:
            *static_cast<CAppVariant*>(element) = variants.value(name);
            break;
        // The element keeps its former value for a type that has no table.
        default:
            break;
        }
    }
};
