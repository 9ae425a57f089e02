// The proxied entries of a node completed from the proxy entries of the
// other node (the device itself, or the device holding a module's chassis):
// connections take the proxy's field texts, assemblies and parameters are
// rebuilt from the merged field lists, enumerations and size adders of the
// proxy applied to the parameter they name.

#include "UserDeviceModel.h"

#include "ParseEdsNumber.h"
#include "UserParamAssembly.h"
#include "UserParamConnection.h"
#include "UserParamEnumSingleEIP.h"
#include "UserParamNumericEIP.h"
#include "UserParamPath.h"
#include "UserParamProx.h"
#include "UserParamString.h"
#include "UserDeviceKeys.h"
#include "UserParamConvert.h"
#include "UserParamFromEds.h"
#include "UserParamHelpers.h"
#include "UserParamNumAndEnum.h"
#include "UserServices.h"
#include "UserTreeWalk.h"

#include "BaseHostMessages.h"

#include "CAppParamGroup.h"
#include "CAppParamValue.h"
#include "CAppTools.h"

#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace {

constexpr unsigned kMemoryErrorText = 11064;
constexpr unsigned kParamWarningText = 11142;
constexpr unsigned kDefaultNotListedText = 11427;
// Marks a text or an assembly origin as taken from the proxy. In connections it is or-ed into the
// kind byte the getter delivered, in assemblies it stands alone, and an origin of 0 means the
// node's own field was kept.
constexpr quint8 kFromProxy = 0x80;

// Field list indexes: 0 the keyword, 1 its number, 2 "=", EDS field n at n + 2.
constexpr int kKeywordIndex = 0;
constexpr int kNumberIndex = 1;
constexpr int kFirstFieldIndex = 3;
constexpr int kAssemblyPathIndex = 4;
constexpr int kAssemblyDescriptorIndex = 6;
constexpr int kAssemblyLastFixedIndex = 8;
// Members begin at EDS field 7 (7 + 2 = 9). BuildProxiedAssembly cuts or pads the fixed part to
// indexes 0 to 8 so that the first proxy member lands here.
constexpr int kAssemblyFirstMemberIndex = 9;
constexpr int kParamNameIndex = 9;

using EnumPairs = std::vector<std::pair<quint32, QString>>;

// Null comes back both for a null param and for one of another class, so callers need a single
// test before they use the result.
template <typename T> T* As(CAppParam* param)
{
    return param && CAppDynamic::GetPtrClass(T::GetThisClass(), param) ? static_cast<T*>(param) : nullptr;
}

// A proxy field with this word leaves the value to the proxied entry. Blanks around the word are
// ignored, its case is not. An empty proxy text is not the word and therefore does replace the
// proxied one.
bool IsModuleText(const QString& text)
{
    return text.trimmed() == devicekeys::kModuleField;
}

// The key with the word taken out, when the key holds the word exactly once.
bool RestAfterWord(const QString& key, const QString& word, QString& rest)
{
    // The later remove() takes out all occurrences, so a repeated word would give a rest that no
    // longer identifies one entry. With the word "Ab", "Ab12" gives "12" while "Ab1Ab" is refused
    // and leaves rest untouched.
    if (key.count(word) != 1)
        return false;
    rest = key;
    rest.remove(word);
    return true;
}

// The list is the caller's own: the builders edit it and go on using it after the entry has been
// removed from its group.
QStringList FieldsOf(CUserParamProx* entry)
{
    QStringList fields;
    entry->GetArrayFields(fields);
    return fields;
}

// The search starts at the parent, so a file name held by the param itself does not count. The
// nearest ancestor with a non-empty name wins; without one the result is empty.
QString EdsFileOf(CAppParam* param)
{
    for (CAppParamGroup* group = param ? param->GetParent() : nullptr; group; group = group->GetParent()) {
        QString fileName;
        if (group->GetValue(userkeys::kEdsFile, fileName) && !fileName.isEmpty())
            return fileName;
    }
    return QString();
}

// The texts are set on the existing entries and no child is added or replaced, which is why this
// walk can run directly over the group, unlike the ones for assemblies and parameters.
void ResolveConnections(CAppParamGroup* node, CAppParamGroup* other)
{
    auto* connections = ParamAt<CAppParamGroup>(node, devicekeys::kConnections);
    auto* proxies = ParamAt<CAppParamGroup>(other, devicekeys::kConnections);
    if (!connections || !proxies)
        return;
    ForEachChildOf(connections, [&](CAppParam* child) {
        QString rest;
        auto* proxied = As<CUserParamConnection>(child);
        if (!proxied || !RestAfterWord(child->GetKey(), devicekeys::kProxiedConnection, rest))
            return;
        // Proxy and proxied entry belong together by what is left of the key: a rest of "3" looks
        // for the proxy word followed by "3". Without such a proxy the proxied connection stays as
        // it was read.
        if (auto* proxy = ParamAt<CUserParamConnection>(proxies, devicekeys::kProxyConnection + rest))
            CopyProxyConnectionFields(proxy, proxied);
    });
}

// The proxy key of a proxied assembly's key; false when it is none.
bool ProxyAssemblyKey(const QString& key, QString& proxyKey)
{
    QString rest;
    // This word has to be tried before the plain one: a key that holds both would otherwise be
    // paired with the plain proxy assembly.
    if (RestAfterWord(key, devicekeys::kProxiedAssemblyExa, rest)) {
        proxyKey = devicekeys::kProxyAssemblyExa + rest;
        return true;
    }
    if (RestAfterWord(key, devicekeys::kProxiedAssembly, rest)) {
        proxyKey = devicekeys::kProxyAssembly + rest;
        return true;
    }
    return false;
}

// Each resolution may replace the child it works on: the walk goes over the
// keys taken before.
template <typename Function> void ForEachProxEntry(CAppParamGroup* group, Function function)
{
    // The lookup is repeated for each key, so an entry removed by an earlier call is skipped. The
    // exact class test passes over children already built into real assemblies or parameters.
    for (const QString& key : ChildKeysMatching(group, QStringLiteral("*")))
        if (auto* entry = ParamAt<CUserParamProx>(group, key); entry && IsExactClass(entry, "CUserParamProx"))
            function(entry);
}

void ResolveAssemblies(CAppParamGroup* node, CAppParamGroup* other)
{
    auto* assemblies = ParamAt<CAppParamGroup>(node, devicekeys::kAssembly);
    auto* proxies = ParamAt<CAppParamGroup>(other, devicekeys::kAssembly);
    if (!assemblies || !proxies)
        return;
    ForEachProxEntry(assemblies, [&](CUserParamProx* proxied) {
        QString proxyKey;
        if (!ProxyAssemblyKey(proxied->GetKey(), proxyKey))
            return;
        if (auto* proxy = ParamAt<CUserParamProx>(proxies, proxyKey))
            BuildProxiedAssembly(proxy, proxied, assemblies);
    });
}

// When node and other are the same node, both groups are one and the same, so what
// BuildProxiedParam removes or adds also shows in the later proxy lookups.
void ResolveParams(CAppParamGroup* node, CAppParamGroup* other)
{
    auto* params = ParamAt<CAppParamGroup>(node, devicekeys::kParams);
    auto* otherParams = ParamAt<CAppParamGroup>(other, devicekeys::kParams);
    if (!params || !otherParams)
        return;
    ForEachProxEntry(params, [&](CUserParamProx* proxied) {
        QString rest;
        if (!RestAfterWord(proxied->GetKey(), devicekeys::kProxiedParam, rest))
            return;
        if (auto* proxy = ParamAt<CUserParamProx>(otherParams, devicekeys::kProxyParam + rest))
            BuildProxiedParam(proxy, proxied, params, otherParams);
    });
}

// The value/text pairs of an enumeration entry's fields, each trimmed,
// empty items dropped; a value that does not read counts as 0.
EnumPairs PairsOf(CUserParamProx* enumeration)
{
    QStringList items;
    const QStringList fields = FieldsOf(enumeration);
    for (int index = kFirstFieldIndex; index < fields.size(); ++index)
        if (const QString item = fields.at(index).trimmed(); !item.isEmpty())
            items.append(item);
    // Empty items are gone before the pairing, so a stray empty field does not shift it: "0",
    // "Off", "", "1", "On", "2" gives (0, Off) and (1, On). The last value has no text and is left
    // out.
    EnumPairs pairs;
    for (qsizetype index = 0; index + 1 < items.size(); index += 2) {
        int error = 0;
        pairs.emplace_back(static_cast<quint32>(ParseEdsNumber(items.at(index), error, 0)),
                           items.at(index + 1));
    }
    return pairs;
}

// The pairs as an enumeration group ("Value0", "Text0", ...).
std::unique_ptr<CAppParamGroup> PairGroup(const EnumPairs& pairs)
{
    // The numbering ties a value to its text: (0, Off) and (5, On) become Value0 = 0, Text0 = Off,
    // Value1 = 5, Text1 = On.
    auto group = std::make_unique<CAppParamGroup>();
    for (size_t index = 0; index < pairs.size(); ++index) {
        auto value = std::make_unique<CAppParamValue>();
        value->SetVariant(CAppVariant(pairs[index].first));
        AdoptChild(group.get(), QStringLiteral("Value%1").arg(index), std::move(value));
        auto text = std::make_unique<CAppParamValue>();
        text->SetVariant(CAppVariant(pairs[index].second));
        AdoptChild(group.get(), QStringLiteral("Text%1").arg(index), std::move(text));
    }
    return group;
}

// One entry per bit of the parameter's range, named by the pair of that
// bit; false when the range cannot be taken (reported).
bool AddBitEntries(CUserParamNumericEIP* numeric, const EnumPairs& pairs, CUserParamEnumSingleEIP& merged)
{
    const QString edsName = EdsFileOf(numeric);
    CheckBitStringDescriptor(numeric->GetDescriptor(), numeric, edsName);
    quint32 firstBit = 0;
    quint32 lastBit = 0;
    QString message;
    // The range must be known before an entry is added. On failure merged is still untouched, and
    // ApplyProxyEnum keeps the numeric parameter as it is.
    if (!GetParamBitRange(firstBit, lastBit, numeric, message)) {
        OutputParamMessage(message, 0, numeric);
        return false;
    }
    AddNamedBitEntries(numeric, firstBit, lastBit, pairs, edsName, merged,
                       [numeric](const QString& text) { OutputParamMessage(text, 1, numeric); });
    return true;
}

// Reports and changes nothing: the enumeration is built from the pairs either way. An empty pair
// list always leads to the message.
void ReportDefaultNotListed(CUserParamNumericEIP* numeric, const EnumPairs& pairs)
{
    const quint32 defaultValue = VariantToUInt32(numeric->GetDefaultValue());
    for (const auto& pair : pairs)
        if (pair.first == defaultValue)
            return;
    OutputParamMessage(KelFormat(ProtocolString(kDefaultNotListedText), numeric->GetName()), 1, numeric);
}

// The merged field list of a proxied entry: each proxy text that is not
// "Module" in place of the proxied one, from the first EDS field on (the
// proxied entry keeps its keyword and number).
QStringList MergedParamFields(const QStringList& proxy, QStringList proxied)
{
    // The shorter list sets the end, so proxy fields beyond the proxied list are ignored. From
    // index 3 on, proxy "Module", "7" over proxied "1", "2" gives "1", "7".
    for (qsizetype index = kFirstFieldIndex; index < proxy.size() && index < proxied.size(); ++index)
        if (!IsModuleText(proxy.at(index)))
            proxied[index] = proxy.at(index);
    return proxied;
}

// What the proxy adds to a parameter's limits and default. Zero is the neutral value, so a field
// the adder entry lacks changes nothing.
struct SizeAdders
{
    qint64 minimum = 0;
    qint64 maximum = 0;
    qint64 defaultValue = 0;
};

// True says that the adder entry exists, not that it holds numbers: with no fields at all the
// adders stay 0 and the result is still true. The number is that of the proxied parameter, not of
// the proxy.
bool ReadSizeAdders(CAppParamGroup* otherParams, const QString& number, SizeAdders& adders)
{
    auto* adder = ParamAt<CUserParamProx>(otherParams, devicekeys::kProxySizeAdder + number);
    if (!adder)
        return false;
    const QStringList fields = FieldsOf(adder);
    // The order follows the field list: index 3 is the minimum, 4 the maximum, 5 the default.
    qint64* targets[] = {&adders.minimum, &adders.maximum, &adders.defaultValue};
    for (int index = 0; index < 3; ++index) {
        int error = 0;
        if (kFirstFieldIndex + index < fields.size())
            *targets[index] = ParseEdsNumber(fields.at(kFirstFieldIndex + index), error, 0);
    }
    return true;
}

// The variant raised by the adder, in the variant's own type.
CAppVariant Raised(CUserParamNumericEIP* numeric, const CAppVariant& value, qint64 adder)
{
    // An empty variant has to stay empty, otherwise a limit the parameter does not have would turn
    // into a number equal to the adder.
    if (value.IsEmpty() || adder == 0)
        return value;
    // Floating values take their own path because a 32-bit integer cannot hold the fraction: 0.5
    // raised by 2 is 2.5 before the conversion to the parameter's type.
    if (value.GetType() == CAppVariant::VT_R4 || value.GetType() == CAppVariant::VT_R8)
        return ValueOfParamType(numeric, CAppVariant(VariantToFloat(value) + static_cast<float>(adder)));
    return ValueOfParamType(numeric, CAppVariant(static_cast<qint32>(VariantToInt32(value) + adder)));
}

// Works on what the parameter has become by now: a numeric one gets new limits and default, a
// bit-string enumeration a new default and perhaps limits, another enumeration new entries. Other
// classes are left alone.
void ApplySizeAdders(CAppParam* param, CAppParamGroup* params, const SizeAdders& adders)
{
    if (IsExactClass(param, "CUserParamNumericEIP") || IsExactClass(param, "CUserParamNumAndEnum")) {
        auto* numeric = static_cast<CUserParamNumericEIP*>(param);
        numeric->SetMinValue(Raised(numeric, numeric->GetMinValue(), adders.minimum));
        numeric->SetMaxValue(Raised(numeric, numeric->GetMaxValue(), adders.maximum));
        numeric->SetDefaultValue(Raised(numeric, numeric->GetDefaultValue(), adders.defaultValue));
        // The current value follows the raised default; a value set earlier is replaced.
        numeric->SetVariant(numeric->GetDefaultValue());
        return;
    }
    auto* enumeration = As<CUserParamEnumSingleEIP>(param);
    if (!enumeration)
        return;
    // The sum is cut to 32 unsigned bits, so a negative adder works as a subtraction as long as
    // the result is not below zero: 5 and -2 give 3.
    const auto raise = [](quint32 value, qint64 adder) { return static_cast<quint32>(value + adder); };
    if (IsBitStringDataType(enumeration->GetEdsType())) {
        quint32 defaultValue = raise(enumeration->GetDefaultValue(), adders.defaultValue);
        CollectBitParamValues(enumeration, params, defaultValue);
        enumeration->SetDefaultValue(defaultValue);
        // A read-only parameter takes just the raised default; its minimum and maximum stay as
        // they were.
        if (!(enumeration->GetDescriptor() & CUserParamNumericEIP::DESC_READ_ONLY)) {
            enumeration->SetMinValue(raise(enumeration->GetMinValue(), adders.minimum));
            enumeration->SetMaxValue(raise(enumeration->GetMaxValue(), adders.maximum));
        }
        return;
    }
    // The default adder shifts the listed values here, and the minimum and maximum adders play no
    // part. The texts are rewritten to match: value 1 with an adder of 2 becomes 3 with the text
    // "3".
    for (unsigned index = 0; index < enumeration->GetCount(); ++index) {
        quint32 value = 0;
        QString text;
        enumeration->GetEntry(index, value, text);
        value = raise(value, adders.defaultValue);
        enumeration->SetData(value, index);
        enumeration->SetEntryText(index, QString::number(value));
    }
}

// The proxy's or the proxied enumeration, the proxied one when both exist.
CUserParamProx* ProxyEnumeration(CUserParamProx* proxy, const QString& proxyNumber, CAppParamGroup* params,
                                 const QString& proxiedNumber)
{
    // Two groups and two numbers are involved: the proxied enumeration is sought in the node's
    // parameters by the proxied number, the proxy one beside the proxy by the proxy's number.
    if (auto* proxied = ParamAt<CUserParamProx>(params, devicekeys::kProxiedEnum + proxiedNumber))
        return proxied;
    return ParamAt<CUserParamProx>(proxy->GetParent(), devicekeys::kProxyEnum + proxyNumber);
}

} // namespace

void ResolveProxyEntries(CAppParamGroup* node, CAppParamGroup* other, int withParams)
{
    if (!node || !other)
        return;
    ResolveConnections(node, other);
    ResolveAssemblies(node, other);
    // Values other than 1 leave the proxied parameter entries unresolved; connections and
    // assemblies are completed in any case.
    if (withParams == 1)
        ResolveParams(node, other);
}

void CopyProxyConnectionFields(CUserParamConnection* proxy, CUserParamConnection* proxied)
{
    using Connection = CUserParamConnection;
    using Getter = void (Connection::*)(QString&, quint8&) const;
    using Setter = void (Connection::*)(QString, quint8);
    // Getter and setter of one field share a row, and the loop below treats all rows alike. A
    // further field that follows the "Module" rule needs just a new row; name and help carry no
    // kind and are handled apart.
    static const std::pair<Getter, Setter> kFields[] = {
        {&Connection::GetTriggerAndTransportMaskText, &Connection::SetTriggerAndTransportMaskText},
        {&Connection::GetConnectionParametersText, &Connection::SetConnectionParametersText},
        {&Connection::GetOTRPIText, &Connection::SetOTRPIText},
        {&Connection::GetOTSizeText, &Connection::SetOTSizeText},
        {&Connection::GetOTFormatText, &Connection::SetOTFormatText},
        {&Connection::GetTORPIText, &Connection::SetTORPIText},
        {&Connection::GetTOSizeText, &Connection::SetTOSizeText},
        {&Connection::GetTOFormatText, &Connection::SetTOFormatText},
        {&Connection::GetConfig1SizeText, &Connection::SetConfig1SizeText},
        {&Connection::GetConfig1FormatText, &Connection::SetConfig1FormatText},
        {&Connection::GetConfig2SizeText, &Connection::SetConfig2SizeText},
        {&Connection::GetConfig2FormatText, &Connection::SetConfig2FormatText},
        {&Connection::GetPath, &Connection::SetPathText},
    };
    if (!proxy || !proxied)
        return;
    for (const auto& [get, set] : kFields) {
        QString text;
        quint8 kind = 0;
        (proxy->*get)(text, kind);
        // The kind bits of the proxy text are kept beside the mark: a kind of 0x01 is stored as
        // 0x81.
        if (!IsModuleText(text))
            (proxied->*set)(text, static_cast<quint8>(kind | kFromProxy));
    }
    if (!IsModuleText(proxy->GetName()))
        proxied->SetName(proxy->GetName());
    // Help has no "Module" exception: the proxy's text replaces the proxied one even when it is
    // empty.
    proxied->SetHelp(proxy->GetHelp());
}

void BuildProxiedAssembly(CUserParamProx* proxy, CUserParamProx* proxied, CAppParamGroup* assemblies)
{
    if (!proxy || !proxied || !assemblies)
        return;
    const QStringList proxyFields = FieldsOf(proxy);
    QStringList fields = FieldsOf(proxied);
    // The origins of path, size and descriptor.
    quint8 origins[kAssemblyDescriptorIndex - kAssemblyPathIndex + 1] = {};
    // Just indexes 4 to 6 can come from the proxy; the other fixed fields stay those of the
    // proxied entry.
    for (int index = kAssemblyPathIndex; index <= kAssemblyDescriptorIndex && index < proxyFields.size();
         ++index) {
        if (IsModuleText(proxyFields.at(index)))
            continue;
        // A proxied list may end before the field to be set. With 4 fields and index 5, two empty
        // ones are added so that the assignment stays in range.
        while (fields.size() <= index)
            fields.append(QString());
        fields[index] = proxyFields.at(index);
        origins[index - kAssemblyPathIndex] = kFromProxy;
    }
    const QStringList proxyMembers = proxyFields.mid(kAssemblyFirstMemberIndex);
    bool ownMembers = false;
    // One marker among the proxy's members is enough to keep the whole member list of the proxied
    // entry; the other proxy members are then ignored.
    for (const QString& member : proxyMembers)
        ownMembers = ownMembers || member.trimmed() == devicekeys::kModuleMemberList;
    if (!ownMembers) {
        // Own members are cut off before the proxy's are appended: 12 proxied fields shrink to 9,
        // and 2 proxy members make 11. A proxy without members thus leaves the assembly without
        // any.
        fields = fields.mid(0, kAssemblyLastFixedIndex + 1);
        while (fields.size() <= kAssemblyLastFixedIndex)
            fields.append(QString());
        fields += proxyMembers;
    }
    // The merged assembly is made before the proxied entry gives way to it,
    // so a failure keeps the entry.
    const QString key = fields.value(kKeywordIndex) + fields.value(kNumberIndex);
    std::unique_ptr<CUserParamAssembly> assembly(new (std::nothrow) CUserParamAssembly);
    if (!assembly || key.isEmpty() || key.contains(u'\\')) {
        CAppTools::MessageBoxW(ProtocolString(kMemoryErrorText), kBoxOk);
        return;
    }
    assembly->SetKey(key);
    assembly->LoadFromEds(fields);
    assembly->SetOrigins(origins[0], origins[1], origins[2], ownMembers);
    // The old entry goes first because the merged assembly may carry the same key. The proxied
    // pointer must not be used from here on.
    assemblies->RemoveParam(proxied->GetKey());
    if (!AdoptChild(assemblies, key, std::move(assembly)))
        CAppTools::MessageBoxW(ProtocolString(kMemoryErrorText), kBoxOk);
}

void BuildProxiedParam(CUserParamProx* proxy, CUserParamProx* proxied, CAppParamGroup* params,
                       CAppParamGroup* otherParams)
{
    if (!proxy || !proxied || !params)
        return;
    const QStringList proxyFields = FieldsOf(proxy);
    QStringList fields = MergedParamFields(proxyFields, FieldsOf(proxied));
    const QString proxyNumber = proxyFields.value(kNumberIndex);
    const QString proxiedNumber = fields.value(kNumberIndex);
    const QString otherFile = EdsFileOf(otherParams);
    // Everything needed from the proxied entry has been copied above, since it is gone after this
    // line. It is not put back when the creation below fails; that case ends with a message.
    params->RemoveParam(proxied->GetKey());
    QString message;
    CAppParam* param = nullptr;
    quint16 descriptor = 0;
    int warning = 0;
    if (!CreateParamFromEds(fields, params, message, param, descriptor, warning) || !param) {
        OutputParamMessage(message, 0, params);
        return;
    }
    if (warning)
        OutputParamMessage(
            KelFormat(ProtocolString(kParamWarningText), proxyFields.value(kParamNameIndex), message), 0,
            param);
    // The enumeration is looked up before the proxy's group can change.
    if (CUserParamProx* enumeration = ProxyEnumeration(proxy, proxyNumber, params, proxiedNumber))
        param = ApplyProxyEnum(enumeration, param, params);
    SizeAdders adders;
    // Adders come after the enumeration because param may have been replaced by it, and the
    // entries of the new object are what must be raised. Paths and strings have no numeric limits
    // to raise.
    if (!As<CUserParamPath>(param) && !As<CUserParamString>(param) &&
        ReadSizeAdders(otherParams, proxiedNumber, adders))
        ApplySizeAdders(param, params, adders);
    // The conversions come last so that they start from the raised values.
    ConvertBoolParam(param, params);
    ConvertBitStringParam(param, params, otherFile, message);
}

// The result is the parameter to go on with: the replacement when one was placed, otherwise the
// one passed in. Callers must drop their old pointer, as the group may no longer hold it.
CAppParam* ApplyProxyEnum(CUserParamProx* enumeration, CAppParam* param, CAppParamGroup* params)
{
    if (!IsExactClass(enumeration, "CUserParamProx") ||
        (!IsExactClass(param, "CUserParamNumericEIP") && !IsExactClass(param, "CUserParamNumAndEnum")))
        return param;
    auto* numeric = static_cast<CUserParamNumericEIP*>(param);
    const EnumPairs pairs = PairsOf(enumeration);
    const bool bitString = IsBitStringDataType(numeric->GetEdsType()) != 0;
    // Bit strings are kept out of this branch even with the flag set, since their entries are
    // named by bit and not by value.
    if (!bitString && (numeric->GetDescriptor() & CUserParamNumericEIP::DESC_ENUM_AND_VALUES)) {
        // The group serves the conversion alone and is destroyed when this branch returns.
        const std::unique_ptr<CAppParamGroup> group = PairGroup(pairs);
        CAppParam* named = ConvertNumericToNumAndEnum(numeric, group.get(), params);
        return named ? named : param;
    }
    auto merged = std::make_unique<CUserParamEnumSingleEIP>();
    if (bitString) {
        if (!AddBitEntries(numeric, pairs, *merged))
            return param;
    } else {
        ReportDefaultNotListed(numeric, pairs);
        for (const auto& [value, text] : pairs)
            merged->AddEntry(value, text);
    }
    CUserParamEnumSingleEIP* placed = merged.get();
    // Until the replacement succeeds, merged owns the new enumeration and deletes it on the early
    // return, with the numeric parameter handed back. Afterwards the group owns it, hence the
    // release.
    if (!ReplaceParamByEnumSingle(numeric, placed, params))
        return param;
    merged.release();
    return placed;
}
