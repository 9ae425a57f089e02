#pragma once
// Helpers of the assembly tests: a device filled from EDS text (its Param,
// Assem, Variant and proxy entries, cut by the analyser's own reader) and
// a sheet launcher that answers the variant's question from a script.

#include "CAppParamEnumSingle.h"
#include "UserConnectionTestSupport.h"
#include "UserEdsTestSupport.h"
#include "UserParamAssembly.h"
#include "UserParamProx.h"
#include "UserParamVariant.h"
#include "BaseNeighbours.h"
#include "UserParamFromEds.h"

#include <QList>

#include <string>
#include <vector>

namespace usereds::test {

// A device named Drive whose "Params" and "Assembly" groups hold what the
// statements declare, each under its keyword and number.
struct AssemblyDevice
{
    AssemblyDevice() { assemblies = AddGroup(&base.device, QStringLiteral("Assembly")); }
    explicit AssemblyDevice(const std::string& eds) : AssemblyDevice() { Load(CutStatements(eds)); }

    void Load(const std::vector<QStringList>& statements)
    {
        for (const QStringList& statement : statements)
            Add(statement);
    }
    // 1 when the statement made an object of the device.
    int Add(const QStringList& statement)
    {
        if (statement.size() < 3)
            return 0;
        const QString keyword = statement.at(0);
        const QString key = keyword + statement.at(1);
        if (keyword == QStringLiteral("Param")) {
            QStringList fields = statement;
            CAppParam* param = nullptr;
            quint16 descriptor = 0;
            int warning = 0;
            QString message;
            return CreateParamFromEds(fields, base.params, message, param, descriptor, warning);
        }
        if (keyword == QStringLiteral("Assem")) {
            auto* assembly = new CUserParamAssembly;
            assemblies->SetAt(key, assembly);
            assembly->LoadFromEds(statement);
            return 1;
        }
        if (keyword == QStringLiteral("Variant")) {
            auto* variant = new CUserParamVariant;
            assemblies->SetAt(key, variant);
            int error = 0;
            return variant->LoadFromEds(statement, error);
        }
        return 0;
    }
    CUserParamAssembly* Assembly(const char* key) { return Find<CUserParamAssembly>(assemblies, key); }
    CUserParamVariant* Variant(const char* key) { return Find<CUserParamVariant>(assemblies, key); }
    CAppParam* Param(const char* key) { return Find<CAppParam>(base.params, key); }

    // Mode 0 or 1 over the whole assembly; the size in bits, or -1 on failure.
    qint64 Build(const char* key, QByteArray& bits, int mode = 1, CAppParam* device = nullptr,
                 CAppParamGroup* connection = nullptr, int configuration = 0)
    {
        quint32 size = 0;
        int counter = 0;
        CUserParamAssembly* assembly = Assembly(key);
        if (!assembly ||
            !assembly->BuildData(bits, mode, size, device ? device : &base.device,
                                 device ? device : &base.device, connection, 0, configuration, counter))
            return -1;
        return size;
    }

    template <typename T> static T* Find(CAppParamGroup* group, const char* key)
    {
        CAppParam* found = nullptr;
        if (!group->GetAt(QString::fromLatin1(key), found))
            return nullptr;
        return CAppDynamic::GetPtrClass(T::GetThisClass(), found) ? static_cast<T*>(found) : nullptr;
    }

    DeviceParams base;
    CAppParamGroup* assemblies = nullptr;
};

// The bits as a text of 0 and 1, first bit first.
inline QString BitText(const QByteArray& bits)
{
    QString text;
    for (const char bit : bits)
        text += bit ? u'1' : u'0';
    return text;
}

// The bits of the bytes, each least significant bit first.
inline QString ByteBits(std::initializer_list<quint8> bytes)
{
    QString text;
    for (const quint8 byte : bytes)
        for (int bit = 0; bit < 8; ++bit)
            text += (byte >> bit) & 1 ? u'1' : u'0';
    return text;
}

// Answers each sheet it is asked to show with the next scripted choice (the
// value given to the enumeration), and records the names it showed.
class ScriptedChoiceSheets : public CNodeSheetService
{
public:
    ScriptedChoiceSheets() { SetNodeSheetService(this); }
    ~ScriptedChoiceSheets() override { SetNodeSheetService(nullptr); }
    ScriptedChoiceSheets(const ScriptedChoiceSheets&) = delete;
    ScriptedChoiceSheets& operator=(const ScriptedChoiceSheets&) = delete;

    unsigned ShowNodePropertySheet(CAppParam*& node, CAppResources*, int, HTREEITEM*, HTREEITEM*) override
    {
        auto* choice = static_cast<CAppParamEnumSingle*>(
            CAppDynamic::GetPtrClass(CAppParamEnumSingle::GetThisClass(), node));
        if (!choice)
            return kSheetCancelled;
        names.append(choice->GetName());
        helps.append(choice->GetHelp());
        QStringList texts;
        choice->GetData(texts);
        entries.append(texts);
        if (!choices.isEmpty())
            choice->SetVariant(CAppVariant(choices.takeFirst()));
        return 1;
    }
    int IsNavigableNode(CAppParam*) override { return 1; }

    QList<quint32> choices;
    QStringList names;
    QStringList helps;
    QList<QStringList> entries;
};

} // namespace usereds::test
